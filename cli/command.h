#pragma once
// What every command of ebikeset-cli is made of: its entry in the tool's table and the parsed
// arguments it runs on, with the helpers the commands share.
#include "cli/connection.h"
#include "cli/exit_codes.h"
#include "settings/settings_file.h"
#include "settings/settings_image.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace sim {
class SimulatedDebugger;
}

namespace cli {

// The options a command declared, as given on its command line; each command reads its own.
class GivenOptions {
  public:
    void add(const QString& name, const QStringList& values) { m_values.insert(name, values); }
    bool has(const char* name) const { return m_values.contains(QLatin1String(name)); }
    // The value of an option that takes one: the last given.
    std::optional<QString> value(const char* name) const;
    QStringList values(const char* name) const { return m_values.value(QLatin1String(name)); }

  private:
    QHash<QString, QStringList> m_values;
};

// The command line as parsed for one command: what every command has, where a command that talks
// to the debugger finds it, and the command's own options.
struct Arguments {
    QString command;
    bool help = false;
    QStringList positional; // decoded: EncodeArgument gives the bytes back
    GivenOptions options;
    QStringList devices; // --device, as often as given
    std::optional<int> port;
    bool demo = false;
    Timeout timeout{5000};
};

// An option a command takes: its name and, for an option with a value, the value's name.
struct Option {
    const char* name;
    const char* value = nullptr;
};

// One row of the tool's command table.
struct Command {
    const char* name;
    int (*run)(Arguments);
    // The forms of the command line after "ebikeset-cli", one per line.
    const char* synopsis;
    // One line or two for the tool's --help.
    const char* summary;
    // The command's --help after its usage line, options included.
    const char* help;
    std::vector<Option> options;
    // Positional arguments: how many, and how the error says it ("1 file name").
    qsizetype minimumArguments;
    qsizetype maximumArguments; // -1: any number
    const char* takes;
    // How many of the positional arguments (from the first) are files that may be - for standard
    // input; -1: all of them.
    qsizetype inputFiles;
    bool port; // needs exactly one of --device, --port, --demo
    // Why this command ends with each of its exit codes.
    std::vector<EndReason> ends;
    // More help, made at run time, after `help`.
    QString (*moreHelp)() = nullptr;
};

extern const Command kShowCommand;
extern const Command kDiffCommand;
extern const Command kSetCommand;
extern const Command kListCommand;
extern const Command kReadCommand;
extern const Command kWriteCommand;
extern const Command kStatusCommand;
extern const Command kHistoryCommand;
extern const Command kProfileCommand;
extern const Command kApplyCommand;
extern const Command kRestoreCommand;

// The command's synopsis as one line per form, for its help and its usage hint.
QString OneLineForms(const Command& command, const QString& separator);

// Ends the command with exit 2: the message, then a line of the command's usage (of the tool's
// when no command is known).
[[noreturn]] void UsageError(const QString& message, const Command* command = nullptr);

// --format's value: csv, html or pdf, and never with --json.
std::optional<QString> FormatOption(const Arguments& a, const Command& command);

extern const QString kStdin;

void Print(const QString& text);
void PrintJson(const QJsonObject& json);
void PrintJsonLine(const QJsonObject& json);
void WriteImage(const settings::SettingsImage& image);

// A status line on the terminal, rewritten in place; nothing when stderr is not a terminal.
class ProgressLine {
  public:
    ProgressLine();
    ~ProgressLine() { clear(); }
    Connection::Progress callback();
    void clear();

  private:
    bool m_enabled;
    bool m_shown = false;
};

// A file name as the system takes it, and as messages show it ("standard input" for -).
std::string Bytes(const QString& name);
QString Shown(const QString& name);

// Ends the command with exit 2, the file named with the reason.
[[noreturn]] void FileFailure(const QString& name, const settings::SettingsFileError& error);
// A settings file of exactly 465 bytes, or exactly 465 bytes on standard input (-): anything
// else ends the command with exit 2, naming its size.
settings::SettingsImage Load(const QString& name);
void Save(const QString& name, const settings::SettingsImage& image);

// Where the debugger is: a device, a port number mapped as the window maps it, or a simulated
// debugger that lives as long as the returned holder.
QString DevicePath(const Arguments& a, std::unique_ptr<sim::SimulatedDebugger>& demo);

} // namespace cli
