// ebikeset-cli apply: a profile's settings onto a controller, or onto every bike that comes to
// the adapters of a programming station.
#include "cli/command.h"
#include "cli/profile.h"
#include "cli/station_run.h"
#include "cli/write_flow.h"
#include "settings/fields.h"
#include "sim/simulated_debugger.h"

#include <cstdio>

namespace cli {

namespace {

int ApplyOnce(const Arguments& a, const settings::Profile& profile, const QString& sha256) {
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);
    ProgressLine progress;
    Connection session(progress.callback());
    const settings::SettingsImage before = ReadController(a, session, progress, device);

    const QString& path = a.positional[0];
    const QString mismatch = ProfileMismatch(profile, before);
    if (!mismatch.isEmpty()) {
        const QString text =
            QStringLiteral("%1 is for another controller: %2").arg(Shown(path), mismatch);
        if (!a.options.has("force")) {
            throw Failure(ExitUsage, text + QStringLiteral(" (--force applies it all the same)"));
        }
        std::fprintf(stderr, "ebikeset-cli: %s; applied as --force asks\n",
                     text.toLocal8Bit().constData());
    }
    const AppliedProfile applied =
        ApplyProfile(before, profile, WheelSizesAllowed(a.options.has("force")));
    if (!applied.errors.empty()) {
        ProfileFailure(path, applied.errors);
    }
    const settings::SettingsImage prepared = settings::PrepareWrite(applied.image);
    return WriteAndReport(a, session, progress,
                          {.device = device,
                           .before = before,
                           .prepared = prepared,
                           .adjusted = Diff(applied.image, prepared),
                           .profile = QString::fromStdString(profile.name),
                           .profileSha256 = sha256,
                           .restoring = {}});
}

int Apply(Arguments a) {
    const bool station = a.options.has("station");
    const bool sheets = a.options.has("sheets");
    if (!station && (a.options.has("again") || a.options.has("report") || sheets)) {
        UsageError(QStringLiteral("--again, --report and --sheets belong to --station"),
                   &kApplyCommand);
    }
    if (a.options.has("technician") && !sheets) {
        UsageError(QStringLiteral("--technician belongs to --sheets"), &kApplyCommand);
    }
    if (station && (a.port || a.demo || a.devices.isEmpty() || a.options.has("dry-run"))) {
        UsageError(QStringLiteral("--station serves the adapters given by --device, each once; "
                                  "it takes no --port, --demo or --dry-run"),
                   &kApplyCommand);
    }
    if (station && QStringList(a.devices).removeDuplicates() > 0) {
        UsageError(QStringLiteral("an adapter given twice"), &kApplyCommand);
    }
    QString sha256;
    const settings::Profile profile =
        ReadProfile(a.positional[0], WheelSizesAllowed(a.options.has("force")), &sha256);
    return station ? RunStation(a, profile, sha256) : ApplyOnce(a, profile, sha256);
}

} // namespace

const Command kApplyCommand{
    .name = "apply",
    .run = Apply,
    .synopsis = "apply PROFILE (--device PATH | --port N | --demo) [--force] [--dry-run] "
                "[--no-history] [--json] [--timeout SECONDS]\n"
                "apply PROFILE --station --device PATH... [--report FILE] [--sheets DIR "
                "[--technician NAME]] [--again] [--force] [--no-history] [--json] "
                "[--timeout SECONDS]",
    .summary = R"(set a profile's settings on a controller as write does, checked by a
read-back; --station: on every bike that comes to the adapters, until Ctrl+C)",
    .help = R"(Reads the controller, sets the profile's settings on what it holds (see profile
--help for the format) with the window's level passes, shows the changes and writes
them as write does: the controller's settings are kept as an automatic copy first,
the attempt is recorded in the write history before the first frame goes out, and
the settings are read back and compared. A profile that names models or hardware
versions is refused (exit 2) on any other controller, naming both. A profile value
the level passes would change is refused: a profile must already be in order.

Station mode serves each adapter on its own: it waits for a controller to come on
line, applies the profile, checks it and prints one line per bike (time, adapter,
serial number, OK or FAILED and why; a failure rings the terminal bell), then waits
until that controller goes off line. A serial number already done in this run, or
being written on another adapter, is reported SKIPPED, not written again. An adapter
missing or unplugged is reported LOST (with the bell) and BACK when it returns, while
the others are served. Ctrl+C ends it with a summary; the exit code is the worst a
bike had (0 when none failed), at least 2 when the report file or a sheet could not
be written.

  --force          apply it to another model or hardware version, or set a wheel size
                   that is not in the wheel-size list
  --dry-run        show what would change on the controller and send nothing
  --no-history     write without a record in the history
  --json           the report as JSON (station: one object per bike and a summary)
  --station        serve the adapters of every --device until interrupted
  --report FILE    station: add a line per bike to FILE, CSV (.csv) or JSON lines
                   (.jsonl), after its extension
  --sheets DIR     station: a settings sheet (PDF, English) for each bike done, in the
                   folder DIR, with what this run changed on it; a sheet is never replaced
  --technician NAME  station: the technician named on the sheets (else Technician in
                   [Options] of eBikeSet.ini)
  --again          station: write a serial number again when it comes again
)",
    .options = {{"force"},
                {"dry-run"},
                {"no-history"},
                {"json"},
                {"station"},
                {"report", "FILE"},
                {"sheets", "DIR"},
                {"technician", "NAME"},
                {"again"}},
    .minimumArguments = 1,
    .maximumArguments = 1,
    .takes = "1 profile",
    .inputFiles = 0,
    .port = true,
    .ends = {EndReason::WrittenAlike, EndReason::DryRunNothingSent, EndReason::StationNoBikeFailed,
             EndReason::BadUsage, EndReason::FileUnwritable, EndReason::StdoutUnwritable,
             EndReason::ValueRefused, EndReason::ProfileErrors, EndReason::OtherModel,
             EndReason::NotRecorded, EndReason::PortNotOpened, EndReason::NoStatus,
             EndReason::NotLinked, EndReason::WriteIncomplete, EndReason::Unplugged,
             EndReason::ReadBackDiffers, EndReason::Unconfirmed},

};

} // namespace cli
