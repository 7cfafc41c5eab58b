// Writes the window's icon as PNG files of the hicolor icon theme:
//   render_icons OUTDIR NAME  ->  OUTDIR/<n>x<n>/apps/NAME.png
#include "ui/toolbar_icons.h"

#include <QDir>
#include <QString>
#include <cstdio>

using namespace ui;

// Returns 2 for a wrong argument count and 1 at the first size that cannot be written, leaving the
// smaller icons in place.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: render_icons OUTDIR NAME\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The second argument fills both %2 marks: size 48 gives OUTDIR/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        // mkpath also succeeds when the folder exists, so a repeated run works.
        if (!QDir().mkpath(dir) ||
            !WindowIconImage(size).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "render_icons: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
