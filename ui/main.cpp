#include "platform/app_paths.h"
#include "platform/termination.h"
#include "platform/widgets/application.h"
#include "platform/widgets/prompts.h"
#include "sim/simulated_debugger.h"
#include "ui/form_look.h"
#include "ui/language.h"
#include "ui/main_window.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

using namespace ui;
using platform::Application;
using platform::QtPrompts;

namespace {

constexpr int kExitUsage = 2;

struct Options {
    bool demo = false;
    QString device;
    QString screenshot;
};

// Options Qt's own start-up takes from the command line (with a value, then without); they are
// accepted here so that only the program's unknown options are refused.
const char* const kQtValueOptions[] = {"platform",        "platformpluginpath",
                                       "platformtheme",   "plugin",
                                       "qwindowgeometry", "qwindowtitle",
                                       "qwindowicon",     "geometry",
                                       "title",           "icon",
                                       "display",         "name",
                                       "session",         "style",
                                       "stylesheet"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The program's own options, and Qt's, which it takes but does not list.
struct ProgramOptions {
    QCommandLineOption demo{
        QStringLiteral("demo"),
        QStringLiteral("Talk to a simulated debugger and controller instead of a serial port; "
                       "the port setting, language and automatic copies stay in a temporary "
                       "folder.")};
    QCommandLineOption device{
        QStringLiteral("device"),
        QStringLiteral("Open Port opens <path> (e.g. /dev/ttyUSB0, a name under "
                       "/dev/serial/by-id/) for this run, whatever port is set; nothing is "
                       "stored."),
        QStringLiteral("path")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window into <file> and quit."),
        QStringLiteral("file")};

    void addTo(QCommandLineParser& parser) const {
        parser.addOption(demo);
        parser.addOption(device);
        parser.addOption(screenshot);
        for (const char* name : kQtValueOptions) {
            QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        for (const char* name : kQtFlagOptions) {
            QCommandLineOption option(QString::fromLatin1(name));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    }
};

// Reads the options before the window system is touched, so --help, --version and a wrong
// option work without a display. Returns the exit code when the program ends here.
std::optional<int> ParseOptions(int argc, char* argv[], Options& options) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebikeset"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EBIKESET_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads, changes and writes the settings of an e-bike motor controller "
                       "through a serial debugger."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const ProgramOptions own;
    own.addTo(parser);

    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "ebikeset: %s\nTry 'ebikeset --help'.\n",
                     qPrintable(parser.errorText()));
        return kExitUsage;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("ebikeset %s\n", EBIKESET_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "ebikeset: unexpected argument '%s'\nTry 'ebikeset --help'.\n",
                     qPrintable(parser.positionalArguments().first()));
        return kExitUsage;
    }
    if (parser.isSet(own.demo) && parser.isSet(own.device)) {
        std::fputs("ebikeset: --demo and --device exclude each other: the demo has a device of "
                   "its own\nTry 'ebikeset --help'.\n",
                   stderr);
        return kExitUsage;
    }
    options.demo = parser.isSet(own.demo);
    options.device = parser.value(own.device);
    options.screenshot = parser.value(own.screenshot);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (const std::optional<int> exitCode = ParseOptions(argc, argv, options)) {
        return *exitCode;
    }

    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QtPrompts prompts;
    Application app(argc, argv, prompts);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.ebikeset.eBikeSet"));
    // As if the user closed every window: open dialogs and boxes first, then the main window,
    // whose closing closes the port; the demo folder goes when main returns.
    platform::ReportFileSizeLimit();
    platform::OnTerminationRequest(&app, [](int) {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    QString exeDir = QCoreApplication::applicationDirPath();

    // The demo keeps its port setting, language and automatic copies in a folder of its own, so
    // a real installation's eBikeSet.ini and Temp folder never see simulated data.
    std::unique_ptr<QTemporaryDir> demoDir;
    std::unique_ptr<sim::SimulatedDebugger> simulator;
    if (options.demo) {
        demoDir = std::make_unique<QTemporaryDir>();
        if (!demoDir->isValid()) {
            std::fputs("ebikeset: cannot create a folder for the demo\n", stderr);
            return 1;
        }
        QFile::copy(LanguageFilePath(platform::UserFileLocations(exeDir).settingsDir),
                    LanguageFilePath(demoDir->path()));
        exeDir = demoDir->path();
        simulator = std::make_unique<sim::SimulatedDebugger>();
        simulator->start();
    }

    UseWindowFont();
    AppState state;
    TForm1 Form1(state, prompts, exeDir);
    if (simulator) {
        const QString device = QString::fromStdString(simulator->devicePath());
        Form1.setPortResolver([device](qint32) { return device; });
        Form1.setWindowTitle(Form1.windowTitle() + QStringLiteral(" (demo)"));
    } else if (!options.device.isEmpty()) {
        Form1.setDevice(options.device);
    }
    Form1.show();

    // --screenshot FILE: grab the shown window into FILE and quit (used by scripts/screenshot).
    if (!options.screenshot.isEmpty()) {
        QTimer::singleShot(300, &Form1, [&Form1, file = options.screenshot] {
            QCoreApplication::exit(Form1.grab().save(file) ? 0 : 1);
        });
    }
    return app.exec();
}
