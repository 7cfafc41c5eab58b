// ebikeset-cli: show, compare, change, list, read and write controller settings from the command
// line. The table below is the tool: its usage, its parser and its dispatch are made from it.
#include "cli/command.h"
#include "cli/escape.h"
#include "cli/output.h"
#include "cli/sheet_page.h"
#include "platform/termination.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace cli;

namespace {

const Command* const kCommands[] = {
    &kShowCommand,    &kDiffCommand,  &kSetCommand,     &kListCommand,
    &kReadCommand,    &kWriteCommand, &kStatusCommand,  &kHistoryCommand,
    &kProfileCommand, &kApplyCommand, &kRestoreCommand,
};

// The options of every command that talks to the debugger.
const Option kPortOptions[] = {{"device", "PATH"}, {"port", "N"}, {"demo"}, {"timeout", "SECONDS"}};

constexpr const char* kPortHelp =
    "  --device PATH    the serial device of the debugger\n"
    "  --port N         port N as the window's Open Port maps it (eBikeSet.ini)\n"
    "  --demo           a simulated debugger and controller inside this program\n"
    "  --timeout S      how long to wait for the debugger at each step (default 5)\n";

constexpr qsizetype kSynopsisWidth = 100;

// text with every line after the first indented by indent spaces.
QString Indented(const QString& text, qsizetype indent) {
    QString copy = text;
    return copy.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(indent, QLatin1Char(' ')));
}

// One form of a command line after "  ebikeset-cli ", wrapped before an optional part where it
// would pass the width; continuation lines start below the first argument.
QString SynopsisLines(const QString& form) {
    const QString prefix = QStringLiteral("  ebikeset-cli ");
    const qsizetype indent = prefix.size() + form.indexOf(QLatin1Char(' ')) + 1;
    QString text = prefix;
    qsizetype lineStart = 0;
    const QStringList parts = form.split(QStringLiteral(" ["));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = i == 0 ? parts[i] : QStringLiteral("[") + parts[i];
        if (i > 0 && text.size() - lineStart + 1 + part.size() > kSynopsisWidth) {
            text += QLatin1Char('\n');
            lineStart = text.size();
            text += QString(indent, QLatin1Char(' '));
        } else if (i > 0) {
            text += QLatin1Char(' ');
        }
        text += part;
    }
    return text + QLatin1Char('\n');
}

QString ToolUsage() {
    QString text = QStringLiteral("Usage:\n");
    for (const Command* command : kCommands) {
        for (const QString& form : QString::fromUtf8(command->synopsis).split(QLatin1Char('\n'))) {
            text += SynopsisLines(form);
        }
    }
    text += QStringLiteral("  ebikeset-cli COMMAND --help\n"
                           "  ebikeset-cli -h | --help | -v | --version\n\n");
    for (const Command* command : kCommands) {
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromUtf8(command->name), -10)
                    .arg(Indented(QString::fromUtf8(command->summary), 13));
    }
    text += QStringLiteral("\nA FILE that is read may be - for standard input.\n");
    return text + QStringLiteral("\nExit codes:\n") + ToolExitCodes(kCommands);
}

const Command* FindCommand(const QString& name) {
    for (const Command* command : kCommands) {
        if (name == QLatin1String(command->name)) {
            return command;
        }
    }
    return nullptr;
}

QString Help(const Command& command) {
    QString text = QStringLiteral("Usage: ebikeset-cli %1\n\n%2")
                       .arg(OneLineForms(command, QStringLiteral("\n       ebikeset-cli ")),
                            QString::fromUtf8(command.help));
    if (command.moreHelp != nullptr) {
        text += command.moreHelp();
    }
    if (command.port) {
        text += QLatin1String(kPortHelp);
    }
    text += QStringLiteral("  -h, --help       this text\n\nExit codes:\n");
    // Only this command's codes: the tool's --help has them all.
    text += CommandExitCodes(command.ends);
    return text;
}

QCommandLineOption ParserOption(const Option& option) {
    const QString name = QString::fromLatin1(option.name);
    if (option.value == nullptr) {
        return QCommandLineOption(name);
    }
    return {name, name, QString::fromLatin1(option.value)};
}

// From argv itself: names that are not UTF-8 must keep their bytes.
QStringList DecodedArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(DecodeArgument(argv[i]));
    }
    return args;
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
    QStringList declared;
    std::vector<Option> options = command->options;
    if (command->port) {
        options.insert(options.end(), std::begin(kPortOptions), std::end(kPortOptions));
    }
    for (const Option& option : options) {
        parser.addOption(ParserOption(option));
        declared.append(QString::fromLatin1(option.name));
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
        return declared.contains(QLatin1String(name)) && parser.isSet(QString::fromLatin1(name));
    };
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };
    for (const Option& option : command->options) {
        const QString name = QString::fromLatin1(option.name);
        if (parser.isSet(name)) {
            a.options.add(name, parser.values(name));
        }
    }

    a.positional = parser.positionalArguments();
    const qsizetype count = a.positional.size();
    if (count < command->minimumArguments ||
        (command->maximumArguments >= 0 && count > command->maximumArguments)) {
        const QString takes =
            QStringLiteral("%1 takes %2").arg(a.command, QString::fromUtf8(command->takes));
        UsageError(count > command->minimumArguments
                       ? QStringLiteral("%1; extra: %2")
                             .arg(takes, a.positional.mid(command->maximumArguments).join(' '))
                       : takes,
                   command);
    }
    const QStringList files =
        command->inputFiles < 0 ? a.positional : a.positional.mid(0, command->inputFiles);
    if (files.count(kStdin) > 1) {
        UsageError(QStringLiteral("standard input can be read only once"), command);
    }

    a.demo = isSet("demo");
    if (isSet("device")) {
        a.devices = parser.values(QStringLiteral("device"));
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
    const qsizetype sources = a.devices.size() + qsizetype(a.port.has_value()) + qsizetype(a.demo);
    if (command->port && !a.options.has("station") && sources != 1) {
        UsageError(
            QStringLiteral("%1 needs exactly one of --device, --port and --demo").arg(a.command),
            command);
    }
    return a;
}

} // namespace

int RunTool(int argc, char** argv) {
    // The settings sheet's PDF is painted with Qt Gui, whose application it needs; nothing is
    // shown, so no display either. Every other command stays on Qt Core.
    std::unique_ptr<QCoreApplication> application;
    if (PaintsSheets(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform's notes (no runtime folder, say) are no concern of a command that writes a
        // file; its errors are said as every other.
        static const QtMessageHandler kQtHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg) {
                    kQtHandler(type, context, message);
                }
            });
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("ebikeset-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EBIKESET_VERSION));
    platform::OnTerminationRequest(&app, [](int signal) { Interrupt(signal); });
    platform::ReportFileSizeLimit();

    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Print(ToolUsage());
        return ExitOk;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        std::printf("ebikeset-cli %s\n", EBIKESET_VERSION);
        return ExitOk;
    }
    try {
        // The command takes the parsed arguments: 10^5 names given are not held twice.
        Arguments a = Parse(DecodedArguments(argc, argv));
        const Command& command = *FindCommand(a.command);
        if (a.help) {
            Print(Help(command));
            return ExitOk;
        }
        return command.run(std::move(a));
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
