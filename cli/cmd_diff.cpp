// ebikeset-cli diff: the settings that differ between two settings files.
#include "cli/command.h"
#include "cli/report.h"

namespace cli {

namespace {

int DiffFiles(Arguments a) {
    const settings::SettingsImage before = Load(a.positional[0]);
    const settings::SettingsImage after = Load(a.positional[1]);
    const ImageDiff diff = Diff(before, after);
    if (a.options.has("json")) {
        PrintJson(DiffJson(diff));
    } else {
        Print(DiffText(diff));
    }
    return before == after ? ExitOk : ExitDifferent;
}

} // namespace

const Command kDiffCommand{
    .name = "diff",
    .run = DiffFiles,
    .synopsis = "diff FILE_A FILE_B [--json]",
    .summary = R"(the settings that differ between two files, then the offsets of differing
bytes no setting covers; exit 1 when the files differ)",
    .help = R"(Shows the settings that differ between two files, in the units show uses, then the
offsets of differing bytes no setting covers. Exit 0 when equal, 1 when they differ.

  --json           {"equal", "fields": [{"name", "old", "new"}], "carriedOffsets"},
                   values of the same types as show --json
)",
    .options = {{"json"}},
    .minimumArguments = 2,
    .maximumArguments = 2,
    .takes = "2 file names",
    .inputFiles = -1,
    .port = false,
    .ends = {EndReason::FilesEqual, EndReason::FilesDiffer, EndReason::BadUsage,
             EndReason::FileUnreadable, EndReason::StdoutUnwritable},

};

} // namespace cli
