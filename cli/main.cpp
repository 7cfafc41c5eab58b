// ebikeset-cli: show, compare, change, list, read and write controller settings from the command
// line.
#include "cli/edit.h"
#include "cli/escape.h"
#include "cli/listing.h"
#include "cli/output.h"
#include "cli/report.h"
#include "cli/session.h"
#include "cli/sheet.h"
#include "platform/app_paths.h"
#include "platform/port_map.h"
#include "platform/termination.h"
#include "platform/write_records.h"
#include "portconfig/port_settings.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "sim/simulated_debugger.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace cli;

namespace {

constexpr const char* kUsage = R"(Usage:
  ebikeset-cli show FILE [--json | --format csv|html]
  ebikeset-cli diff FILE_A FILE_B [--json]
  ebikeset-cli set FILE FIELD=VALUE...
  ebikeset-cli list [DIR|FILE...] [--json]
  ebikeset-cli read (--device PATH | --port N | --demo) [--out FILE] [--json] [--timeout SECONDS]
  ebikeset-cli write FILE (--device PATH | --port N | --demo) [--dry-run] [--force]
                     [--no-verify] [--json] [--timeout SECONDS]
  ebikeset-cli status (--device PATH | --port N | --demo) [--watch] [--json] [--timeout SECONDS]
  ebikeset-cli history [--serial TEXT] [--json]
  ebikeset-cli COMMAND --help
  ebikeset-cli -h | --help | -v | --version

  show       every setting of a .can file with its meaning and unit
  diff       the settings that differ between two files, then the offsets of differing
             bytes no setting covers; exit 1 when the files differ
  set        change fields of a .can file as the window's fields take them
  list       time, model, serial number, hardware and software version and path of each
             settings file, newest first (default: the automatic copies)
  read       read all settings from the controller; --out saves them to a .can file
  write      write a .can file to the controller as the window's Write All does, then
             read it back and compare
  status     what the debugger reports: link, controller on line, busy
  history    every write attempt: when, to which controller, what changed, what happened

A FILE that is read may be - for standard input.
)"
                               R"(
Exit codes:
  0  done; diff: the files are equal
  1  diff: the files differ
  2  bad usage, a file that cannot be read, locked or written or is no settings file,
     standard output that cannot be written, a value set refuses,
     write: a file for another model or hardware version
  3  the port cannot be opened, no status from the debugger, debugger not linked,
     controller off line, read or write incomplete, adapter unplugged
  4  write: the read-back differs from what was written
  5  write: the blocks were sent and committed, but the end of the write or the read-back
     did not come (link lost, no status, read-back incomplete)
)";

void Print(const QString& text) {
    WriteOut(text.toLocal8Bit());
}

void PrintJson(const QJsonObject& json) {
    WriteOut(JsonBytes(QJsonDocument(json), QJsonDocument::Indented));
}

void PrintJsonLine(const QJsonObject& json) {
    WriteOut(JsonBytes(QJsonDocument(json), QJsonDocument::Compact) + '\n');
}

void WriteImage(const settings::SettingsImage& image) {
    WriteOut(
        std::string_view(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size()));
}

// A status line on the terminal, rewritten in place; nothing when stderr is not a terminal.
class ProgressLine {
  public:
    ProgressLine() : m_enabled(isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() { clear(); }
    Session::Progress callback() {
        if (!m_enabled) {
            return {};
        }
        return [this](const QString& text) {
            std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
            std::fflush(stderr);
            m_shown = true;
        };
    }
    void clear() {
        if (m_shown) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            m_shown = false;
        }
    }

  private:
    bool m_enabled;
    bool m_shown = false;
};

const QString kStdin = QStringLiteral("-");

// One subcommand: what its help shows and what it accepts.
struct Command {
    const char* name;
    const char* synopsis;
    const char* help;
    QStringList options;
    qsizetype minimumArguments;
    qsizetype maximumArguments; // -1: any number
    bool port;                  // needs exactly one of --device, --port, --demo
    const char* exitCodes;      // the codes this command ends with, as the tool's table
};

constexpr const char* kPortOptions =
    "  --device PATH    the serial device of the debugger\n"
    "  --port N         port N as the window's Open Port maps it (eBikeSet.ini)\n"
    "  --demo           a simulated debugger and controller inside this program\n"
    "  --timeout S      how long to wait for the debugger at each step (default 5)\n";

const Command kCommands[] = {
    {"show",
     "show FILE [--json | --format csv|html]",
     "Shows every setting of a .can file with its meaning and unit; --json gives one object\n"
     "keyed by the field names, numbers as stored. --format gives the window's settings sheet\n"
     "(shop from ShopName in [Options] of eBikeSet.ini, today's date, the controller's texts,\n"
     "every setting as caption, value and unit) as UTF-8 CSV or an HTML page.\n\n"
     "  --json           the settings as JSON\n"
     "  --format FORMAT  the settings sheet as csv or html\n",
     {"json", "format"},
     1,
     1,
     false,
     "  0  done\n"
     "  2  bad usage, a file that cannot be read or is no settings file, standard output\n"
     "     that cannot be written\n"},
    {"diff",
     "diff FILE_A FILE_B [--json]",
     "Shows the settings that differ between two files, in the units show uses, then the\n"
     "offsets of differing bytes no setting covers. Exit 0 when equal, 1 when they differ.\n\n"
     "  --json           {\"equal\", \"fields\": [{\"name\", \"old\", \"new\"}], "
     "\"carriedOffsets\"},\n"
     "                   values of the same types as show --json\n",
     {"json"},
     2,
     2,
     false,
     "  0  the files are equal\n"
     "  1  the files differ\n"
     "  2  bad usage, a file that cannot be read or is no settings file, standard output\n"
     "     that cannot be written\n"},
    {"set",
     "set FILE FIELD=VALUE...",
     "Changes fields of a .can file and saves it atomically, holding its lock from reading to\n"
     "saving (another program's lock is waited for up to 10 s); prints what changed. FILE -\n"
     "reads standard input and writes the changed file to standard output. Fields are named as\n"
     "show --json names them and take what the window's fields take:\n"
     "  speedLimit=25 (km/h, 0 to 199) or speedLimit='no limit'\n"
     "  wheelSize=27.5 (a size of the list pulls the circumference into its range; any other\n"
     "                 number from 0 to 4095.9 keeps it)\n"
     "  circumference=2200 (mm, within the limits of a listed wheel size)\n"
     "  startupAngle=90 (degrees, 60 to 180)\n"
     "  levelAcceleration[N]=1..8, levelCurrentLimit[N]=1..100, levelSpeedLimit[N]=1..100\n"
     "                 (N the level, 1 to 9)\n"
     "Units as show prints them may follow the number. An unknown field, a field the window\n"
     "only shows or a value it would not take exits 2 and leaves the file unchanged.\n",
     {},
     2,
     -1,
     false,
     "  0  done, also when no setting changed\n"
     "  2  bad usage, a file that cannot be read, locked or written or is no settings file,\n"
     "     standard output that cannot be written, a value set refuses\n"},
    {"list",
     "list [DIR|FILE...] [--json]",
     "One line per settings file: time, model name, serial number, hardware and software\n"
     "version, path; newest first. A DIR gives its *.can files. Without arguments: the\n"
     "automatic copies in the window's Temp/ folder (none yet is said on standard error).\n"
     "The time is the one in an automatic copy's name, else the time of the file's last\n"
     "change. Files that cannot be read are named on standard error (exit 2); the others are\n"
     "listed all the same.\n\n"
     "  --json           one JSON object per line: time, modelName, serialNumber,\n"
     "                   hardwareVersion, softwareVersion, path (and path_bytes, in\n"
     "                   hexadecimal, for a path that is not UTF-8)\n",
     {"json"},
     0,
     -1,
     false,
     "  0  every file listed\n"
     "  2  bad usage, a file that cannot be read or is no settings file (the others are\n"
     "     listed all the same), standard output that cannot be written\n"},
    {"read",
     "read (--device PATH | --port N | --demo) [--out FILE] [--json] [--timeout SECONDS]",
     "Reads all settings from the controller and shows them as show does.\n\n"
     "  --out FILE       also save them to a .can file (- writes the 465 bytes to standard\n"
     "                   output instead of showing them)\n"
     "  --json           show them as JSON\n",
     {"out", "json", "device", "port", "demo", "timeout"},
     0,
     0,
     true,
     "  0  done\n"
     "  2  bad usage, the --out file cannot be written, standard output that cannot be\n"
     "     written\n"
     "  3  the port cannot be opened, no status from the debugger, debugger not linked,\n"
     "     controller off line, read incomplete, adapter unplugged\n"},
    {"write",
     "write FILE (--device PATH | --port N | --demo) [--dry-run] [--force] [--no-verify] "
     "[--json] [--timeout SECONDS]",
     "Writes a .can file (a regular file of exactly 465 bytes, or exactly 465 bytes on\n"
     "standard input) to the controller as the window's Write All does: the values are\n"
     "adjusted as the window would, the four writable blocks are sent and committed, then\n"
     "the settings are read back and compared. The controller's settings are read first; a\n"
     "file whose model name or hardware version differs from the controller's is refused\n"
     "(exit 2). The controller's settings are kept as an automatic copy first, and every\n"
     "attempt is recorded in the write history (see history). A failure after frames went\n"
     "out says which blocks were sent and whether the commit was; when they were all sent\n"
     "and committed and only the check failed, the exit code is 5.\n\n"
     "  --dry-run        show what would change on the controller and send nothing\n"
     "  --force          write a file of another model or hardware version\n"
     "  --no-verify      skip the read-back\n"
     "  --json           the report as JSON\n",
     {"dry-run", "force", "no-verify", "json", "device", "port", "demo", "timeout"},
     1,
     1,
     true,
     "  0  done: written, committed and read back alike (--no-verify: not read back;\n"
     "     --dry-run: nothing sent)\n"
     "  2  bad usage, a file that cannot be read or is no settings file, standard output\n"
     "     that cannot be written, a file for another model or hardware version\n"
     "  3  the port cannot be opened, no status from the debugger, debugger not linked,\n"
     "     controller off line, read or write incomplete, adapter unplugged\n"
     "  4  the read-back differs from what was written\n"
     "  5  the blocks were sent and committed, but the end of the write or the read-back\n"
     "     did not come (link lost, no status, read-back incomplete)\n"},
    {"status",
     "status (--device PATH | --port N | --demo) [--watch] [--json] [--timeout SECONDS]",
     "Shows what the debugger reports: whether it is linked to the controller, whether the\n"
     "controller is on line and whether a transfer is in progress. Exit 3 when no status\n"
     "frame arrives within the time-out.\n\n"
     "  --watch          one line per change, each with its time, until interrupted or until\n"
     "                   no status frame arrives within the time-out\n"
     "  --json           one JSON object per line\n",
     {"watch", "json", "device", "port", "demo", "timeout"},
     0,
     0,
     true,
     "  0  done\n"
     "  2  bad usage, standard output that cannot be written\n"
     "  3  the port cannot be opened, no status frame within the time-out, adapter\n"
     "     unplugged\n"},
    {"history",
     "history [--serial TEXT] [--json]",
     "Shows the write history, oldest first: for every write attempt of the window or of\n"
     "write, its time, the controller's model and serial number, the automatic copy of its\n"
     "settings before the write, the changes and the outcome (verified, committed, not\n"
     "verified, differs or failed, with the reason). The history is history.jsonl beside\n"
     "the automatic copies' folder Temp/.\n\n"
     "  --serial TEXT    only the writes to the controller with this serial number\n"
     "  --json           the entries as JSON, one object per line as they are kept\n",
     {"serial", "json"},
     0,
     0,
     false,
     "  0  done, also when no write is recorded\n"
     "  2  bad usage, standard output that cannot be written\n"},
};

const Command* FindCommand(const QString& name) {
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

QString Help(const Command& command) {
    QString text = QStringLiteral("Usage: ebikeset-cli %1\n\n%2")
                       .arg(QLatin1String(command.synopsis), QLatin1String(command.help));
    if (command.port) {
        text += QLatin1String(kPortOptions);
    }
    text += QStringLiteral("  -h, --help       this text\n\nExit codes:\n");
    // Only this command's codes: the tool's --help has them all.
    text += QLatin1String(command.exitCodes);
    return text;
}

QCommandLineOption Option(const QString& name) {
    if (name == QLatin1String("device")) {
        return {name, QStringLiteral("device"), QStringLiteral("PATH")};
    }
    if (name == QLatin1String("port")) {
        return {name, QStringLiteral("port"), QStringLiteral("N")};
    }
    if (name == QLatin1String("timeout")) {
        return {name, QStringLiteral("timeout"), QStringLiteral("SECONDS")};
    }
    if (name == QLatin1String("out")) {
        return {name, QStringLiteral("out"), QStringLiteral("FILE")};
    }
    if (name == QLatin1String("format")) {
        return {name, QStringLiteral("format"), QStringLiteral("FORMAT")};
    }
    if (name == QLatin1String("serial")) {
        return {name, QStringLiteral("serial"), QStringLiteral("TEXT")};
    }
    return QCommandLineOption(name);
}

struct Arguments {
    QString command;
    bool help = false;
    QStringList files; // decoded: EncodeArgument gives the bytes back
    QStringList assignments;
    bool json = false;
    bool noVerify = false;
    bool force = false;
    bool dryRun = false;
    bool watch = false;
    std::optional<QString> device;
    std::optional<int> port;
    bool demo = false;
    std::optional<QString> out;
    std::optional<QString> serial;
    std::optional<QString> format; // csv or html
    Timeout timeout{5000};
};

// The error, then a one-line reminder of the command's usage.
[[noreturn]] void UsageError(const QString& message, const Command* command = nullptr) {
    const QString hint =
        command ? QStringLiteral("usage: ebikeset-cli %1 (ebikeset-cli %2 --help for more)")
                      .arg(QLatin1String(command->synopsis), QLatin1String(command->name))
                : QStringLiteral("usage: ebikeset-cli COMMAND [ARGUMENTS] (ebikeset-cli --help "
                                 "for more)");
    throw Failure(ExitUsage, PrintableName(message) + QLatin1Char('\n') + hint);
}

Arguments Parse(const QStringList& args) {
    Arguments a;
    if (args.isEmpty()) {
        UsageError(QStringLiteral("no command given"));
    }
    a.command = args.first();
    const Command* command = FindCommand(a.command);
    if (command == nullptr) {
        UsageError(a.command.startsWith(QLatin1Char('-'))
                       ? QStringLiteral("unknown option %1").arg(a.command)
                       : QStringLiteral("unknown command '%1'").arg(a.command));
    }

    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const QString& name : command->options) {
        parser.addOption(Option(name));
    }
    if (!parser.parse(QStringList{QStringLiteral("ebikeset-cli")} + args.mid(1))) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            UsageError(
                QStringLiteral("unknown option %1%2")
                    .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name),
                command);
        }
        QString text = parser.errorText();
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
        text[0] = text[0].toLower();
        UsageError(text, command);
    }
    if (parser.isSet(QStringLiteral("help"))) {
        a.help = true;
        return a;
    }

    // Only the command's own options exist in the parser.
    const auto isSet = [&](const char* name) {
        return command->options.contains(QLatin1String(name)) &&
               parser.isSet(QString::fromLatin1(name));
    };
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };

    const QStringList positional = parser.positionalArguments();
    if (positional.size() < command->minimumArguments ||
        (command->maximumArguments >= 0 && positional.size() > command->maximumArguments)) {
        const QString expected =
            command->maximumArguments < 0    ? QStringLiteral("a file and at least one FIELD=VALUE")
            : command->maximumArguments == 0 ? QStringLiteral("no arguments")
                                             : QStringLiteral("%1 file name%2")
                                                   .arg(command->maximumArguments)
                                                   .arg(command->maximumArguments == 1 ? "" : "s");
        UsageError(
            positional.size() > command->maximumArguments && command->maximumArguments >= 0
                ? QStringLiteral("%1 takes %2; extra: %3")
                      .arg(a.command, expected, positional.mid(command->maximumArguments).join(' '))
                : QStringLiteral("%1 takes %2").arg(a.command, expected),
            command);
    }
    if (a.command == QLatin1String("set")) {
        a.files = positional.mid(0, 1);
        a.assignments = positional.mid(1);
    } else {
        a.files = positional;
    }
    if (a.files.count(kStdin) > 1) {
        UsageError(QStringLiteral("standard input can be read only once"), command);
    }
    if (a.command == QLatin1String("list") && a.files.contains(kStdin)) {
        UsageError(QStringLiteral("list reads files and folders by name, not standard input"),
                   command);
    }

    a.json = isSet("json");
    a.noVerify = isSet("no-verify");
    a.force = isSet("force");
    a.dryRun = isSet("dry-run");
    a.watch = isSet("watch");
    a.demo = isSet("demo");
    if (isSet("device")) {
        a.device = value("device");
    }
    if (isSet("serial")) {
        a.serial = value("serial");
    }
    if (isSet("format")) {
        a.format = value("format");
        if (*a.format != QLatin1String("csv") && *a.format != QLatin1String("html")) {
            UsageError(QStringLiteral("--format takes csv or html, not '%1'").arg(*a.format),
                       command);
        }
        if (a.json) {
            UsageError(QStringLiteral("--json and --format cannot be given together"), command);
        }
    }
    if (isSet("out")) {
        a.out = value("out");
        if (*a.out == kStdin && a.json) {
            UsageError(QStringLiteral("--out - writes the settings to standard output; "
                                      "--json cannot go there too"),
                       command);
        }
    }
    if (isSet("port")) {
        bool ok = false;
        const QString text = value("port");
        a.port = text.toInt(&ok);
        if (!ok) {
            UsageError(QStringLiteral("--port needs a number, not '%1'").arg(text), command);
        }
    }
    if (isSet("timeout")) {
        bool ok = false;
        const QString text = value("timeout");
        const double seconds = text.toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > 86400) {
            UsageError(QStringLiteral("--timeout needs a number of seconds, not '%1'").arg(text),
                       command);
        }
        a.timeout = Timeout(std::llround(seconds * 1000));
    }
    const int sources = int(a.device.has_value()) + int(a.port.has_value()) + int(a.demo);
    if (command->port && sources != 1) {
        UsageError(
            QStringLiteral("%1 needs exactly one of --device, --port and --demo").arg(a.command),
            command);
    }
    return a;
}

std::string Bytes(const QString& name) {
    return EncodeArgument(name).toStdString();
}

QString Shown(const QString& name) {
    return name == kStdin ? QStringLiteral("standard input") : PrintableName(name);
}

[[noreturn]] void FileFailure(const QString& name, const settings::SettingsFileError& error) {
    if (error.cause() == settings::SettingsFileError::ReadBeyondEnd) {
        // How short: a copy cut off on the way, or no settings file at all.
        throw Failure(ExitUsage,
                      QStringLiteral("%1: %2\n%1: %3 bytes; a settings file is exactly %4 bytes")
                          .arg(Shown(name), QString::fromStdString(error.what()),
                               QString::number(error.bytesRead()),
                               QString::number(settings::kImageSize)));
    }
    throw Failure(ExitUsage,
                  QStringLiteral("%1: %2").arg(Shown(name), QString::fromStdString(error.what())));
}

settings::SettingsImage Load(const QString& name) {
    settings::SettingsImage image;
    try {
        if (name == kStdin) {
            settings::LoadSettingsFd(STDIN_FILENO, image);
        } else {
            settings::LoadSettingsFile(Bytes(name), image);
        }
    } catch (const settings::SettingsFileError& error) {
        FileFailure(name, error);
    }
    return image;
}

// What write accepts: exactly the 465 bytes of an image, from a regular file or standard
// input; anything longer or of another kind is not a settings file.
settings::SettingsImage LoadForWrite(const QString& name) {
    const settings::SettingsImage image = Load(name);
    if (name == kStdin) {
        char extra = 0;
        if (::read(STDIN_FILENO, &extra, 1) > 0) {
            throw Failure(ExitUsage, QStringLiteral("standard input: more than %1 bytes; a "
                                                    "settings file is exactly %1 bytes")
                                         .arg(settings::kImageSize));
        }
        return image;
    }
    struct stat st {};
    if (::stat(Bytes(name).c_str(), &st) != 0 || st.st_size != off_t(settings::kImageSize)) {
        throw Failure(ExitUsage, QStringLiteral("%1: %2 bytes; a settings file is exactly %3 bytes")
                                     .arg(Shown(name))
                                     .arg(qint64(st.st_size))
                                     .arg(settings::kImageSize));
    }
    return image;
}

void Save(const QString& name, const settings::SettingsImage& image) {
    try {
        settings::SaveSettingsFile(Bytes(name), image);
    } catch (const settings::SettingsFileError& error) {
        FileFailure(name, error);
    }
}

// Where the window keeps its automatic copies.
QString AutomaticCopiesFolder() {
    return platform::UserFileLocations(QCoreApplication::applicationDirPath()).tempDir;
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
    if (a.format) {
        const SheetHeading heading{
            portconfig::ReadShopName(
                platform::UserFileLocations(QCoreApplication::applicationDirPath()).settingsDir),
            QDate::currentDate()};
        const settings::Sheet sheet = settings::MakeSheet(image);
        WriteOut(*a.format == QLatin1String("csv") ? SheetCsv(sheet, heading)
                                                   : SheetHtml(sheet, heading));
    } else if (a.json) {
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

int SetFields(const Arguments& a) {
    const QString& name = a.files[0];
    if (name == kStdin) {
        WriteImage(ApplyAssignments(Load(name), a.assignments));
        return ExitOk;
    }
    // Read, changed and saved under the file's lock, so a change made at the same time by
    // another program is never lost.
    settings::SettingsImage before;
    settings::SettingsImage after;
    try {
        settings::UpdateSettingsFile(Bytes(name), [&](const settings::SettingsImage& image) {
            before = image;
            after = ApplyAssignments(image, a.assignments);
            return after;
        });
    } catch (const settings::SettingsFileError& error) {
        FileFailure(name, error);
    }
    Print(after == before ? QStringLiteral("No setting changed.\n")
                          : DiffText(Diff(before, after)));
    return ExitOk;
}

int List(const Arguments& a) {
    std::vector<std::string> paths;
    for (const QString& name : a.files) {
        paths.push_back(Bytes(name));
    }
    const QString automatic = paths.empty() ? AutomaticCopiesFolder() : QString();
    if (!automatic.isEmpty()) {
        if (!QDir(automatic).exists()) {
            std::fprintf(stderr, "ebikeset-cli: no automatic copies yet: %s does not exist\n",
                         automatic.toLocal8Bit().constData());
            return ExitOk;
        }
        paths.push_back(QFile::encodeName(automatic).toStdString());
    }
    const Listing listing = ListSettingsFiles(paths);
    if (!automatic.isEmpty() && listing.files.empty() && listing.errors.empty()) {
        std::fprintf(stderr, "ebikeset-cli: no automatic copies yet in %s\n",
                     automatic.toLocal8Bit().constData());
    }
    WriteOut(a.json ? ListJson(listing.files) : ListText(listing.files));
    FlushOut();
    for (const settings::ListingError& error : listing.errors) {
        std::fprintf(stderr, "ebikeset-cli: %s: %s\n", PrintableName(error.path).c_str(),
                     error.reason.c_str());
    }
    return listing.errors.empty() ? ExitOk : ExitUsage;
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
    if (a.out == kStdin) {
        WriteImage(image);
        return ExitOk;
    }
    if (a.out) {
        Save(*a.out, image);
    }
    if (a.json) {
        PrintJson(ShowJson(image));
    } else {
        Print(ShowText(image));
    }
    return ExitOk;
}

// The read-back as the reference, with the data bytes of the four written blocks as they were

// A file saved from another controller model or hardware would set values meant for other
// hardware: refused unless forced.
void CheckSameController(const Arguments& a, const settings::SettingsImage& file,
                         const settings::SettingsImage& controller) {
    QStringList differences;
    for (const settings::Block* block : {&settings::modelName, &settings::hardwareVersion}) {
        const QString ours = QString::fromLatin1(settings::BlockText(file, *block));
        const QString theirs = QString::fromLatin1(settings::BlockText(controller, *block));
        if (ours != theirs) {
            differences.append(
                QStringLiteral("%1 '%2' in the file, '%3' on the controller")
                    .arg(QString::fromLatin1(block->name.data(), qsizetype(block->name.size())),
                         EscapeControls(ours), EscapeControls(theirs)));
        }
    }
    if (differences.isEmpty()) {
        return;
    }
    const QString text = QStringLiteral("%1 is for another controller: %2")
                             .arg(Shown(a.files[0]), differences.join(QStringLiteral("; ")));
    if (!a.force) {
        throw Failure(ExitUsage, text + QStringLiteral(" (--force writes it all the same)"));
    }
    std::fprintf(stderr, "ebikeset-cli: %s; written as --force asks\n",
                 text.toLocal8Bit().constData());
}

int Write(const Arguments& a) {
    const settings::SettingsImage loaded = LoadForWrite(a.files[0]);
    const settings::SettingsImage prepared = settings::PrepareWrite(loaded);
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);

    ProgressLine progress;
    Session session(progress.callback());
    session.open(device);
    session.waitForLink(a.timeout);
    const settings::SettingsImage before = session.readAll(a.timeout);
    progress.clear();
    CheckSameController(a, loaded, before);

    const ImageDiff adjusted = Diff(loaded, prepared);
    const ImageDiff changes = Diff(before, settings::WithWrittenBlocks(before, prepared));
    QJsonObject json{
        {"dryRun", a.dryRun}, {"adjusted", DiffJson(adjusted)}, {"changes", DiffJson(changes)}};
    platform::InsertJsonPath(json, QStringLiteral("device"), device);
    if (!a.json && !adjusted.values.empty()) {
        Print(QStringLiteral("Adjusted as the window would before writing:\n") +
              DiffText(adjusted));
    }
    if (a.dryRun) {
        if (a.json) {
            PrintJson(json);
        } else {
            Print(changes.equal()
                      ? QStringLiteral("Writing would change nothing on the controller.\n")
                      : QStringLiteral("Writing would change on the controller (now, then):\n") +
                            DiffText(changes));
        }
        return ExitOk;
    }

    // The controller's settings before the write are kept first: no copy, no write.
    const platform::UserFiles files =
        platform::UserFileLocations(QCoreApplication::applicationDirPath());
    QString beforeCopy;
    try {
        beforeCopy = platform::SaveAutomaticCopy(files.tempDir, before);
    } catch (const settings::SettingsFileError& error) {
        throw Failure(ExitUsage,
                      QStringLiteral("nothing written: the controller's settings could not be "
                                     "kept before the write: %1")
                          .arg(PrintableName(QString::fromStdString(error.what()))));
    }
    platform::InsertJsonPath(json, QStringLiteral("before"), beforeCopy);

    const proto::WriteOutcome outcome = session.writeAll(prepared, !a.noVerify, a.timeout);
    progress.clear();
    const QString historyError = platform::AppendWriteHistory(
        platform::WriteHistoryPath(files),
        platform::WriteHistoryEntry(QStringLiteral("ebikeset-cli"), device, before, beforeCopy,
                                    changes, outcome));
    if (!historyError.isEmpty()) {
        std::fprintf(stderr, "ebikeset-cli: the write is not recorded in %s: %s\n",
                     Shown(platform::WriteHistoryPath(files)).toLocal8Bit().constData(),
                     historyError.toLocal8Bit().constData());
    }

    json.insert(QStringLiteral("sent"), platform::SentBlocksJson(outcome));
    json.insert(QStringLiteral("committed"), outcome.commitSent);
    json.insert(QStringLiteral("error"), outcome.failure.empty()
                                             ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(QString::fromStdString(outcome.failure)));
    const QString sentText = QString::fromStdString(proto::SentBlocksText(outcome));
    using Check = proto::WriteOutcome::Check;
    if (!outcome.commitSent) {
        json.insert(QStringLiteral("verified"), QJsonValue::Null);
        if (a.json) {
            PrintJson(json);
        }
        const QString why = QString::fromStdString(outcome.failure);
        throw Failure(ExitLink, sentText.isEmpty()
                                    ? why + QStringLiteral("; nothing was sent")
                                    : QStringLiteral("%1; sent before that: %2; the commit was "
                                                     "not sent")
                                          .arg(why, sentText));
    }
    if (!a.json) {
        Print(QStringLiteral("Wrote speedWheelBlock, startupAngleBlock, assistBlock and "
                             "systemBlock to %1 and committed them.\n")
                  .arg(device));
    }
    if (outcome.check == Check::NotAsked || outcome.check == Check::NotDone) {
        json.insert(QStringLiteral("verified"), QJsonValue::Null);
        if (a.json) {
            PrintJson(json);
        }
        if (outcome.check == Check::NotAsked) {
            return ExitOk;
        }
        throw Failure(ExitUnchecked,
                      QStringLiteral("the blocks were sent and committed; only the check failed: "
                                     "%1")
                          .arg(QString::fromStdString(outcome.failure)));
    }
    const ImageDiff verify =
        Diff(settings::WithWrittenBlocks(outcome.readBack, prepared), outcome.readBack);
    json.insert(QStringLiteral("verified"), verify.equal());
    json.insert(QStringLiteral("readBack"), DiffJson(verify));
    if (a.json) {
        PrintJson(json);
    } else if (verify.equal()) {
        Print(QStringLiteral("Read back: the controller holds what was written.\n"));
    } else {
        Print(QStringLiteral("Read back: the controller holds other values (written, read "
                             "back):\n") +
              DiffText(verify));
    }
    if (verify.equal()) {
        return ExitOk;
    }
    throw Failure(ExitVerify, QStringLiteral("verification failed: the controller did not take "
                                             "everything that was written"));
}

int History(const Arguments& a) {
    const QString path = platform::WriteHistoryPath(
        platform::UserFileLocations(QCoreApplication::applicationDirPath()));
    const platform::WriteHistory history = platform::ReadWriteHistory(path);
    for (const QString& problem : history.problems) {
        std::fprintf(stderr, "ebikeset-cli: %s: %s\n", Shown(path).toLocal8Bit().constData(),
                     problem.toLocal8Bit().constData());
    }
    int shown = 0;
    for (const QJsonObject& entry : history.entries) {
        const auto text = [&](const char* key) {
            return entry.value(QLatin1String(key)).toString();
        };
        if (a.serial && text("serialNumber") != *a.serial) {
            continue;
        }
        ++shown;
        if (a.json) {
            PrintJsonLine(entry);
            continue;
        }
        QString out = QStringLiteral("%1  %2  serial number %3, model %4: %5\n")
                          .arg(text("time"), EscapeControls(text("device")),
                               EscapeControls(text("serialNumber")), EscapeControls(text("model")),
                               text("outcome"));
        if (!text("error").isEmpty()) {
            out += QStringLiteral("  why: %1\n").arg(EscapeControls(text("error")));
        }
        if (!text("before").isEmpty()) {
            out += QStringLiteral("  before: %1\n").arg(PrintableName(text("before")));
        }
        const QJsonArray changes = entry.value(QLatin1String("changes")).toArray();
        for (const QJsonValue& change : changes) {
            const QJsonObject c = change.toObject();
            out += QStringLiteral("  %1: %2 \u2192 %3\n")
                       .arg(EscapeControls(c.value(QLatin1String("field")).toString()),
                            EscapeControls(c.value(QLatin1String("old")).toString()),
                            EscapeControls(c.value(QLatin1String("new")).toString()));
        }
        if (changes.isEmpty()) {
            out += QStringLiteral("  no setting changed\n");
        }
        Print(out);
    }
    if (shown == 0) {
        std::fprintf(stderr, "ebikeset-cli: no write recorded%s in %s\n",
                     a.serial ? " for that serial number" : "",
                     Shown(path).toLocal8Bit().constData());
    }
    return ExitOk;
}

QString YesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

int Status(const Arguments& a) {
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);
    Session session;
    session.open(device);
    std::optional<std::array<bool, 3>> shown;
    for (;;) {
        if (!session.waitForStatus(a.timeout)) {
            throw Failure(ExitLink,
                          QStringLiteral("no status frame from the debugger on %1 within %2: %3")
                              .arg(device, SecondsText(a.timeout), session.receivedText()));
        }
        const proto::LinkStatus& status = session.status();
        const std::array<bool, 3> now{status.debuggerLinked != 0, status.controllerOnline != 0,
                                      status.busyFlag0 != 0 || status.busyFlag1 != 0};
        if (now != shown) {
            shown = now;
            const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
            if (a.json) {
                QJsonObject json{
                    {"linked", now[0]}, {"controllerOnline", now[1]}, {"busy", now[2]}};
                if (a.watch) {
                    json.insert(QStringLiteral("time"), time);
                }
                PrintJsonLine(json);
            } else {
                Print(QStringLiteral("%1debugger linked: %2, controller on line: %3, busy: %4\n")
                          .arg(a.watch ? time + QLatin1Char(' ') : QString(), YesNo(now[0]),
                               YesNo(now[1]), YesNo(now[2])));
            }
            FlushOut();
        }
        if (!a.watch) {
            return ExitOk;
        }
    }
}

} // namespace

int RunTool(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebikeset-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EBIKESET_VERSION));
    platform::OnTerminationRequest(&app, [](int signal) { Interrupt(signal); });

    // From argv itself: names that are not UTF-8 must keep their bytes.
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(DecodeArgument(argv[i]));
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return ExitOk;
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-v")) {
        std::printf("ebikeset-cli %s\n", EBIKESET_VERSION);
        return ExitOk;
    }
    try {
        const Arguments a = Parse(args);
        if (a.help) {
            Print(Help(*FindCommand(a.command)));
            return ExitOk;
        }
        if (a.command == "show") {
            return Show(a);
        }
        if (a.command == "diff") {
            return DiffFiles(a);
        }
        if (a.command == "set") {
            return SetFields(a);
        }
        if (a.command == "list") {
            return List(a);
        }
        if (a.command == "read") {
            return Read(a);
        }
        if (a.command == "status") {
            return Status(a);
        }
        if (a.command == "history") {
            return History(a);
        }
        return Write(a);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "ebikeset-cli: %s\n", failure.what());
        return failure.exitCode();
    }
}

int main(int argc, char** argv) {
    try {
        const int code = RunTool(argc, argv);
        CloseOut();
        return code;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "ebikeset-cli: %s\n", failure.what());
        return failure.exitCode();
    } catch (const Interrupted& interrupted) {
        // The port is closed by now. Ended by the signal itself, so a script that ran the tool
        // stops as well.
        std::fflush(stdout);
        std::signal(interrupted.signal(), SIG_DFL);
        std::raise(interrupted.signal());
        return 128 + interrupted.signal();
    }
}
