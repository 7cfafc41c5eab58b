// ebikeset-cli status: what the debugger reports.
#include "cli/command.h"
#include "cli/output.h"
#include "sim/simulated_debugger.h"

#include <QTime>
#include <array>

namespace cli {

namespace {

QString YesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

int Status(Arguments a) {
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);
    Connection session;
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
                                      status.busy()};
        if (now != shown) {
            shown = now;
            const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
            if (a.options.has("json")) {
                QJsonObject json{
                    {"linked", now[0]}, {"controllerOnline", now[1]}, {"busy", now[2]}};
                if (a.options.has("watch")) {
                    json.insert(QStringLiteral("time"), time);
                }
                PrintJsonLine(json);
            } else {
                Print(QStringLiteral("%1debugger linked: %2, controller on line: %3, busy: %4\n")
                          .arg(a.options.has("watch") ? time + QLatin1Char(' ') : QString(),
                               YesNo(now[0]), YesNo(now[1]), YesNo(now[2])));
            }
            FlushOut();
        }
        if (!a.options.has("watch")) {
            return ExitOk;
        }
    }
}

} // namespace

const Command kStatusCommand{
    .name = "status",
    .run = Status,
    .synopsis = "status (--device PATH | --port N | --demo) [--watch] [--json] [--timeout SECONDS]",
    .summary = R"(what the debugger reports: link, controller on line, busy)",
    .help = R"(Shows what the debugger reports: whether it is linked to the controller, whether the
controller is on line and whether a transfer is in progress. Exit 3 when no status
frame arrives within the time-out.

  --watch          one line per change, each with its time, until interrupted or until
                   no status frame arrives within the time-out
  --json           one JSON object per line
)",
    .options = {{"watch"}, {"json"}},
    .minimumArguments = 0,
    .maximumArguments = 0,
    .takes = "no arguments",
    .inputFiles = 0,
    .port = true,
    .ends = {EndReason::Done, EndReason::BadUsage, EndReason::StdoutUnwritable,
             EndReason::PortNotOpened, EndReason::NoStatus, EndReason::Unplugged},

};

} // namespace cli
