// ebikeset-cli write: a settings file to the controller, checked by a read-back.
#include "cli/command.h"
#include "cli/write_flow.h"
#include "settings/fields.h"

namespace cli {

namespace {

int Write(Arguments a) {
    // A file saved from another controller model or hardware would set values meant for other
    // hardware.
    return WriteSettingsFile(a, a.positional[0], {&settings::modelName, &settings::hardwareVersion},
                             false);
}

} // namespace

const Command kWriteCommand{
    .name = "write",
    .run = Write,
    .synopsis = "write FILE (--device PATH | --port N | --demo) [--dry-run] [--force] "
                "[--no-verify] [--no-history] [--json] [--timeout SECONDS]",
    .summary = R"(write a .can file to the controller as the window's Write All does, then
read it back and compare)",
    .help = R"(Writes a .can file (a regular file of exactly 465 bytes, or exactly 465 bytes on
standard input) to the controller as the window's Write All does: the values are
adjusted as the window would, the four writable blocks are sent and committed, then
the settings are read back and compared. The controller's settings are read first; a
file whose model name or hardware version differs from the controller's is refused
(exit 2). The controller's settings are kept as an automatic copy first, and every
attempt is recorded in the write history (see history) before the first frame goes
out: what cannot be recorded is not sent. A failure after frames went out says which
blocks were sent and whether the commit was; when the commit was sent but the
controller did not confirm it, or only the read-back failed, the exit code is 5.

  --dry-run        show what would change on the controller and send nothing
  --force          write a file of another model or hardware version
  --no-verify      skip the read-back
  --no-history     write without a record in the history
  --json           the report as JSON
)",
    .options = {{"dry-run"}, {"force"}, {"no-verify"}, {"no-history"}, {"json"}},
    .minimumArguments = 1,
    .maximumArguments = 1,
    .takes = "1 file name",
    .inputFiles = -1,
    .port = true,
    .ends = {EndReason::WrittenAlike, EndReason::NoVerifyNotReadBack, EndReason::DryRunNothingSent,
             EndReason::BadUsage, EndReason::FileUnreadable, EndReason::StdoutUnwritable,
             EndReason::OtherModel, EndReason::NotRecorded, EndReason::PortNotOpened,
             EndReason::NoStatus, EndReason::NotLinked, EndReason::WriteIncomplete,
             EndReason::Unplugged, EndReason::ReadBackDiffers, EndReason::Unconfirmed},

};

} // namespace cli
