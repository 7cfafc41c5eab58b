// Prints where the per-user files of a program in the given folder go, one folder a line.
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    const platform::UserFiles files = platform::UserFileLocations(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n%s\n%s\n", qPrintable(files.settingsDir), qPrintable(files.dataDir),
                qPrintable(files.tempDir));
    return 0;
}
