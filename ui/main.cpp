#include "platform/widgets/application.h"
#include "platform/widgets/prompts.h"
#include "sim/simulated_debugger.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const char kUsage[] =
    "Usage: ebikeset [--demo] [--screenshot FILE]\n"
    "  --demo             talk to a simulated debugger and controller instead of\n"
    "                     a serial port (nothing of this folder is changed)\n"
    "  --screenshot FILE  save a picture of the window into FILE and quit\n";

} // namespace

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QtPrompts prompts;
    Application app(argc, argv, prompts);

    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool demo = args.contains(QStringLiteral("--demo"));
    QString exeDir = QCoreApplication::applicationDirPath();

    // The demo keeps its port setting, language and automatic copies in a folder of its own, so
    // a real installation's eBikeSet.ini and Temp folder never see simulated data.
    std::unique_ptr<QTemporaryDir> demoDir;
    std::unique_ptr<sim::SimulatedDebugger> simulator;
    if (demo) {
        demoDir = std::make_unique<QTemporaryDir>();
        if (!demoDir->isValid()) {
            std::fputs("ebikeset: cannot create a folder for the demo\n", stderr);
            return 1;
        }
        QFile::copy(exeDir + QStringLiteral("/language.ini"), demoDir->filePath("language.ini"));
        exeDir = demoDir->path();
        simulator = std::make_unique<sim::SimulatedDebugger>();
        simulator->start();
    }

    AppState state;
    TForm1 Form1(state, prompts, exeDir);
    if (simulator) {
        const QString device = QString::fromStdString(simulator->devicePath());
        Form1.setPortResolver([device](qint32) { return device; });
        Form1.setWindowTitle(Form1.windowTitle() + QStringLiteral(" (demo)"));
    }
    Form1.show();

    // --screenshot FILE: grab the shown window into FILE and quit (used by scripts/screenshot).
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot > 0 && shot + 1 < args.size()) {
        QTimer::singleShot(300, &Form1, [&Form1, file = args[shot + 1]] {
            QCoreApplication::exit(Form1.grab().save(file) ? 0 : 1);
        });
    }
    return app.exec();
}
