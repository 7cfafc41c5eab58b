// ebikeset-cli set: fields of a settings file changed as the window's fields take them.
#include "cli/command.h"
#include "cli/edit.h"
#include "cli/report.h"

namespace cli {

namespace {

int SetFields(Arguments a) {
    const QString& name = a.positional[0];
    const QStringList assignments = a.positional.mid(1);
    const WheelSizes sizes = WheelSizesAllowed(a.options.has("force"));
    if (name == kStdin) {
        WriteImage(Assign(Load(name), assignments, sizes));
        return ExitOk;
    }
    // Read, changed and saved under the file's lock, so a change made at the same time by
    // another program is never lost.
    settings::SettingsImage before;
    settings::SettingsImage after;
    try {
        settings::UpdateSettingsFile(Bytes(name), [&](const settings::SettingsImage& image) {
            before = image;
            after = Assign(image, assignments, sizes);
            return after;
        });
    } catch (const settings::SettingsFileError& error) {
        FileFailure(name, error);
    }
    Print(after == before ? QStringLiteral("No setting changed.\n")
                          : DiffText(Diff(before, after)));
    return ExitOk;
}

} // namespace

const Command kSetCommand{
    .name = "set",
    .run = SetFields,
    .synopsis = "set FILE FIELD=VALUE... [--force]",
    .summary = R"(change fields of a .can file as the window's fields take them)",
    .help =
        R"(Changes fields of a .can file and saves it atomically, holding its lock from reading to
saving (another program's lock is waited for up to 10 s); prints what changed. FILE -
reads standard input and writes the changed file to standard output. Fields are named as
show --json names them and take what the window's fields take (below). Units as show
prints them may follow the number. An unknown field, a field the window only shows or a
value it would not take exits 2 and leaves the file unchanged.

  --force          set a wheel size that is not in the wheel-size list
)",
    .options = {{"force"}},
    .minimumArguments = 2,
    .maximumArguments = -1,
    .takes = "a file and at least one FIELD=VALUE",
    .inputFiles = 1,
    .port = false,
    .ends = {EndReason::Done, EndReason::NoSettingChanged, EndReason::BadUsage,
             EndReason::FileUnreadable, EndReason::FileLocked, EndReason::FileUnwritable,
             EndReason::StdoutUnwritable, EndReason::ValueRefused},

    .moreHelp = SettableFieldsHelp,
};

} // namespace cli
