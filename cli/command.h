#pragma once
// What every command of ebikeset-cli is made of: its entry in the tool's table and the parsed
// arguments it runs on, with the helpers the commands share.
#include "cli/connection.h"
#include "settings/settings_file.h"
#include "settings/settings_image.h"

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

// The command line as parsed for one command. Options the command does not take stay unset.
struct Arguments {
    QString command;
    bool help = false;
    QStringList positional; // decoded: EncodeArgument gives the bytes back
    bool json = false;
    bool noVerify = false;
    bool noHistory = false;
    bool force = false;
    bool dryRun = false;
    bool watch = false;
    bool station = false;
    bool again = false;
    QStringList devices; // --device, as often as given
    std::optional<int> port;
    bool demo = false;
    std::optional<QString> out;
    std::optional<QString> serial;
    std::optional<QString> report;
    std::optional<QString> format; // csv, html or pdf
    // The settings sheet's lines beyond the controller; the technician, when not given, that of
    // eBikeSet.ini.
    QString customer;
    QString frameNumber;
    std::optional<QString> technician;
    std::optional<QString> sheets; // apply --station: the folder of a sheet per bike
    std::optional<QString> name;   // profile make: the profile's name
    std::optional<QString> since;  // history: from this date or time on
    std::optional<int> entry;      // restore: the write to go back before, 1 the newest
    bool newestFirst = false;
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
    bool port;             // needs exactly one of --device, --port, --demo
    const char* exitCodes; // the codes this command ends with, as the tool's table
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

// Ends the command with exit 2: the message, then a line of the command's usage (of the tool's
// when no command is known).
[[noreturn]] void UsageError(const QString& message, const Command* command = nullptr);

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
