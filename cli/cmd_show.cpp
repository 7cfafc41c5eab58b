// ebikeset-cli show: every setting of a settings file.
#include "cli/command.h"
#include "cli/report.h"

namespace cli {

namespace {

int Show(const Arguments& a) {
    const settings::SettingsImage image = Load(a.positional[0]);
    if (a.json) {
        PrintJson(ShowJson(image));
    } else {
        Print(ShowText(image));
    }
    return ExitOk;
}

} // namespace

const Command kShowCommand{
    .name = "show",
    .run = Show,
    .synopsis = "show FILE [--json]",
    .summary = R"(every setting of a .can file with its meaning and unit)",
    .help = R"(Shows every setting of a .can file with its meaning and unit; --json gives one object
keyed by the field names, numbers as stored.

  --json           the settings as JSON
)",
    .options = {{"json"}},
    .minimumArguments = 1,
    .maximumArguments = 1,
    .takes = "1 file name",
    .inputFiles = -1,
    .port = false,
    .exitCodes = R"(  0  done
  2  bad usage, a file that cannot be read or is no settings file, standard output
     that cannot be written
)",
};

} // namespace cli
