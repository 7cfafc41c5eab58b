// ebikeset-cli: show, compare, read and write controller settings from the command line.
#include "cli/report.h"
#include "cli/session.h"
#include "platform/app_paths.h"
#include "platform/port_map.h"
#include "portconfig/port_settings.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "sim/simulated_debugger.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace cli;

namespace {

constexpr const char* kUsage = R"(Usage:
  ebikeset-cli show FILE [--json]
  ebikeset-cli diff FILE_A FILE_B [--json]
  ebikeset-cli read  (--device PATH | --port N | --demo) [--out FILE] [--json] [--timeout SECONDS]
  ebikeset-cli write FILE (--device PATH | --port N | --demo) [--no-verify] [--timeout SECONDS]
  ebikeset-cli --help | --version

  show       every setting of a .can file with its meaning and unit
  diff       the settings that differ between two files, then the offsets of differing
             bytes no setting covers; exit 1 when the files differ
  read       read all settings from the controller; --out saves them to a .can file
  write      write a .can file to the controller as the window's Write All does, then
             read it back and compare (--no-verify skips the read-back)

  --device PATH   the serial device of the debugger
  --port N        port N as the window's Open Port maps it (eBikeSet.ini beside this program)
  --demo          a simulated debugger and controller inside this program
  --timeout S     how long to wait for the debugger at each step (default 5)

Exit codes: 0 done (diff: equal), 1 diff: different, 2 bad usage or unreadable file,
3 port, link or read failure, 4 the read-back differs from what was written.
)";

void Print(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

void PrintJson(const QJsonObject& json) {
    std::fputs(QJsonDocument(json).toJson(QJsonDocument::Indented).constData(), stdout);
}

// A status line on the terminal, rewritten in place; nothing when stderr is not a terminal.
class ProgressLine {
  public:
    ProgressLine() : enabled_(isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() { clear(); }
    Session::Progress callback() {
        if (!enabled_) {
            return {};
        }
        return [this](const QString& text) {
            std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
            std::fflush(stderr);
            shown_ = true;
        };
    }
    void clear() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            shown_ = false;
        }
    }

  private:
    bool enabled_;
    bool shown_ = false;
};

struct Arguments {
    QString command;
    QStringList files;
    bool json = false;
    bool noVerify = false;
    std::optional<QString> device;
    std::optional<int> port;
    bool demo = false;
    std::optional<QString> out;
    Timeout timeout{5000};
};

[[noreturn]] void UsageError(const QString& message) {
    throw Failure(ExitUsage, message + QStringLiteral(" (see ebikeset-cli --help)"));
}

Arguments Parse(const QStringList& args) {
    Arguments a;
    if (args.isEmpty()) {
        UsageError(QStringLiteral("no command given"));
    }
    a.command = args.first();
    const QStringList commands{"show", "diff", "read", "write"};
    if (!commands.contains(a.command)) {
        UsageError(QStringLiteral("unknown command '%1'").arg(a.command));
    }
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                UsageError(QStringLiteral("%1 needs a value").arg(arg));
            }
            return args[++i];
        };
        if (arg == "--json") {
            a.json = true;
        } else if (arg == "--no-verify") {
            a.noVerify = true;
        } else if (arg == "--demo") {
            a.demo = true;
        } else if (arg == "--device") {
            a.device = value();
        } else if (arg == "--port") {
            bool ok = false;
            const QString text = value();
            a.port = text.toInt(&ok);
            if (!ok) {
                UsageError(QStringLiteral("--port needs a number, not '%1'").arg(text));
            }
        } else if (arg == "--out") {
            a.out = value();
        } else if (arg == "--timeout") {
            bool ok = false;
            const QString text = value();
            const double seconds = text.toDouble(&ok);
            if (!ok || !(seconds > 0) || seconds > 86400) {
                UsageError(
                    QStringLiteral("--timeout needs a number of seconds, not '%1'").arg(text));
            }
            a.timeout = Timeout(std::llround(seconds * 1000));
        } else if (arg.startsWith("--")) {
            UsageError(QStringLiteral("unknown option %1").arg(arg));
        } else {
            a.files.append(arg);
        }
    }

    const bool port = a.command == "read" || a.command == "write";
    const qsizetype files = a.command == "diff" ? 2 : (a.command == "read" ? 0 : 1);
    if (a.files.size() != files) {
        UsageError(QStringLiteral("%1 takes %2 file name%3")
                       .arg(a.command)
                       .arg(files)
                       .arg(files == 1 ? "" : "s"));
    }
    const int sources = int(a.device.has_value()) + int(a.port.has_value()) + int(a.demo);
    if (port && sources != 1) {
        UsageError(
            QStringLiteral("%1 needs exactly one of --device, --port and --demo").arg(a.command));
    }
    if (!port && (sources != 0 || a.noVerify || a.out)) {
        UsageError(QStringLiteral("%1 works on files only").arg(a.command));
    }
    if (a.out && a.command != "read") {
        UsageError(QStringLiteral("--out belongs to read"));
    }
    if (a.noVerify && a.command != "write") {
        UsageError(QStringLiteral("--no-verify belongs to write"));
    }
    if (a.json && a.command == "write") {
        UsageError(QStringLiteral("write has no --json"));
    }
    return a;
}

settings::SettingsImage Load(const QString& path) {
    settings::SettingsImage image;
    try {
        settings::LoadSettingsFile(path.toStdString(), image);
    } catch (const settings::SettingsFileError& error) {
        throw Failure(ExitUsage,
                      QStringLiteral("%1: %2").arg(path, QString::fromStdString(error.what())));
    }
    return image;
}

// Where the debugger is: a device, a port number mapped as the window maps it, or a simulated
// debugger that lives as long as the returned holder.
QString DevicePath(const Arguments& a, std::unique_ptr<sim::SimulatedDebugger>& demo) {
    if (a.device) {
        return *a.device;
    }
    if (a.port) {
        const QString path = platform::PortDevicePath(
            *a.port,
            portconfig::PortSettingsPath(
                platform::UserFileLocations(QCoreApplication::applicationDirPath()).settingsDir));
        if (path.isEmpty()) {
            throw Failure(
                ExitLink,
                QStringLiteral("cannot open port %1: no device has that number").arg(*a.port));
        }
        return path;
    }
    try {
        demo = std::make_unique<sim::SimulatedDebugger>();
        demo->start();
    } catch (const std::exception& error) {
        throw Failure(ExitLink, QStringLiteral("cannot start the simulated debugger: %1")
                                    .arg(QString::fromStdString(error.what())));
    }
    return QString::fromStdString(demo->devicePath());
}

int Show(const Arguments& a) {
    const settings::SettingsImage image = Load(a.files[0]);
    if (a.json) {
        PrintJson(ShowJson(image));
    } else {
        Print(ShowText(image));
    }
    return ExitOk;
}

int DiffFiles(const Arguments& a) {
    const settings::SettingsImage before = Load(a.files[0]);
    const settings::SettingsImage after = Load(a.files[1]);
    const ImageDiff diff = Diff(before, after);
    if (a.json) {
        PrintJson(DiffJson(diff));
    } else {
        Print(DiffText(diff));
    }
    return before == after ? ExitOk : ExitDifferent;
}

int Read(const Arguments& a) {
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);
    ProgressLine progress;
    settings::SettingsImage image;
    {
        Session session(progress.callback());
        session.open(device);
        session.waitForLink(a.timeout);
        image = session.readAll(a.timeout);
    }
    progress.clear();
    if (a.out) {
        try {
            settings::SaveSettingsFile(a.out->toStdString(), image);
        } catch (const settings::SettingsFileError& error) {
            throw Failure(ExitUsage, QStringLiteral("%1: %2").arg(
                                         *a.out, QString::fromStdString(error.what())));
        }
    }
    if (a.json) {
        PrintJson(ShowJson(image));
    } else {
        Print(ShowText(image));
    }
    return ExitOk;
}

// The read-back as the reference, with the data bytes of the four written blocks as they were
// sent: comparing it with the read-back shows exactly what the controller did not take.
settings::SettingsImage AsWritten(const settings::SettingsImage& sent,
                                  const settings::SettingsImage& readBack) {
    settings::SettingsImage expected = readBack;
    for (const settings::Block& block : settings::WritableBlocks) {
        std::copy_n(sent.bytes.begin() + block.offset, block.capacity,
                    expected.bytes.begin() + block.offset);
    }
    return expected;
}

int Write(const Arguments& a) {
    const settings::SettingsImage loaded = Load(a.files[0]);
    const settings::SettingsImage prepared = settings::PrepareWrite(loaded);
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);

    ProgressLine progress;
    Session session(progress.callback());
    session.open(device);
    session.waitForLink(a.timeout);
    session.writeAll(prepared, a.timeout);
    std::optional<settings::SettingsImage> readBack;
    if (!a.noVerify) {
        readBack = session.readAll(a.timeout);
    }
    progress.clear();

    const ImageDiff adjusted = Diff(loaded, prepared);
    if (!adjusted.fields.isEmpty()) {
        Print(QStringLiteral("Adjusted as the window would before writing:\n") +
              DiffText(adjusted));
    }
    Print(QStringLiteral("Wrote speedWheelBlock, startupAngleBlock, assistBlock and systemBlock "
                         "to %1 and committed them.\n")
              .arg(device));
    if (!readBack) {
        return ExitOk;
    }
    const ImageDiff verify = Diff(AsWritten(prepared, *readBack), *readBack);
    if (verify.equal()) {
        Print(QStringLiteral("Read back: the controller holds what was written.\n"));
        return ExitOk;
    }
    Print(QStringLiteral("Read back: the controller holds other values (written, read back):\n") +
          DiffText(verify));
    throw Failure(ExitVerify, QStringLiteral("verification failed: the controller did not take "
                                             "everything that was written"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebikeset-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EBIKESET_VERSION));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return ExitOk;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("ebikeset-cli %s\n", EBIKESET_VERSION);
        return ExitOk;
    }
    try {
        const Arguments a = Parse(args);
        if (a.command == "show") {
            return Show(a);
        }
        if (a.command == "diff") {
            return DiffFiles(a);
        }
        if (a.command == "read") {
            return Read(a);
        }
        return Write(a);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "ebikeset-cli: %s\n", failure.what());
        return failure.exitCode();
    }
}
