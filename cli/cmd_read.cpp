// ebikeset-cli read: all settings from the controller.
#include "cli/command.h"
#include "cli/report.h"
#include "sim/simulated_debugger.h"

namespace cli {

namespace {

int Read(Arguments a) {
    const std::optional<QString> out = a.options.value("out");
    if (out == kStdin && a.options.has("json")) {
        UsageError(QStringLiteral("--out - writes the settings to standard output; "
                                  "--json cannot go there too"),
                   &kReadCommand);
    }
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);
    ProgressLine progress;
    settings::SettingsImage image;
    {
        Connection session(progress.callback());
        session.open(device);
        session.waitForLink(a.timeout);
        image = session.readAll(a.timeout);
    }
    progress.clear();
    if (out == kStdin) {
        WriteImage(image);
        return ExitOk;
    }
    if (out) {
        Save(*out, image);
    }
    if (a.options.has("json")) {
        PrintJson(ShowJson(image));
    } else {
        Print(ShowText(image));
    }
    return ExitOk;
}

} // namespace

const Command kReadCommand{
    .name = "read",
    .run = Read,
    .synopsis =
        "read (--device PATH | --port N | --demo) [--out FILE] [--json] [--timeout SECONDS]",
    .summary = R"(read all settings from the controller; --out saves them to a .can file)",
    .help = R"(Reads all settings from the controller and shows them as show does.

  --out FILE       also save them to a .can file (- writes the 465 bytes to standard
                   output instead of showing them)
  --json           show them as JSON
)",
    .options = {{"out", "FILE"}, {"json"}},
    .minimumArguments = 0,
    .maximumArguments = 0,
    .takes = "no arguments",
    .inputFiles = 0,
    .port = true,
    .ends = {EndReason::Done, EndReason::BadUsage, EndReason::FileUnwritable,
             EndReason::StdoutUnwritable, EndReason::PortNotOpened, EndReason::NoStatus,
             EndReason::NotLinked, EndReason::Unplugged},

};

} // namespace cli
