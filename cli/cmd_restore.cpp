// ebikeset-cli restore: the automatic copy of a controller's settings before a write, written
// back to that controller only.
#include "cli/command.h"
#include "cli/escape.h"
#include "cli/write_flow.h"
#include "platform/app_paths.h"
#include "platform/write_records.h"
#include "settings/fields.h"

#include <QCoreApplication>
#include <QFile>

namespace cli {

namespace {

// The copy kept before the entry-th newest write to the serial number that kept one.
QString CopyBefore(const QString& serial, int entry) {
    const QString path = platform::WriteHistoryPath(
        platform::UserFileLocations(QCoreApplication::applicationDirPath()));
    QString copy;
    int found = 0;
    platform::ReadWriteHistory(
        path,
        [&](const QJsonObject& line, const QByteArray&) {
            const QString before = line.value(QLatin1String("before")).toString();
            if (copy.isEmpty() && !before.isEmpty() &&
                line.value(QLatin1String("serialNumber")).toString() == serial &&
                ++found == entry) {
                copy = QFile::decodeName(
                    line.contains(QLatin1String("before_bytes"))
                        ? QByteArray::fromHex(
                              line.value(QLatin1String("before_bytes")).toString().toLatin1())
                        : before.toUtf8());
            }
        },
        [](const QString&) {}, true);
    if (copy.isEmpty()) {
        throw Failure(ExitUsage, found == 0
                                     ? QStringLiteral("no write to serial number %1 with a copy of "
                                                      "its settings before it is recorded in %2")
                                           .arg(EscapeControls(serial), Shown(path))
                                     : QStringLiteral("there is no write %1 back: writes to serial "
                                                      "number %2 with a copy before them recorded "
                                                      "in %3: %4")
                                           .arg(entry)
                                           .arg(EscapeControls(serial), Shown(path))
                                           .arg(found));
    }
    return copy;
}

int Restore(Arguments a) {
    const std::optional<QString> serial = a.options.value("serial");
    if (a.positional.isEmpty() == !serial) {
        UsageError(QStringLiteral("restore takes a file or --serial, one of them"),
                   &kRestoreCommand);
    }
    int entry = 1;
    if (const std::optional<QString> text = a.options.value("entry")) {
        if (!serial) {
            UsageError(QStringLiteral("--entry belongs to --serial"), &kRestoreCommand);
        }
        bool ok = false;
        entry = text->toInt(&ok);
        if (!ok || entry < 1) {
            UsageError(QStringLiteral("--entry needs a number from 1 (the newest write), not '%1'")
                           .arg(*text),
                       &kRestoreCommand);
        }
    }
    const QString copy = serial ? CopyBefore(*serial, entry) : a.positional[0];
    if (!a.options.has("json")) {
        Print(QStringLiteral("Restoring %1\n").arg(PrintableName(copy)));
    }
    // A copy goes back only to the controller it was taken from.
    return WriteSettingsFile(a, copy, {&settings::serialNumber, &settings::modelName}, true);
}

} // namespace

const Command kRestoreCommand{
    .name = "restore",
    .run = Restore,
    .synopsis = "restore (--serial TEXT [--entry N] | FILE) (--device PATH | --port N | --demo) "
                "[--dry-run] [--force] [--no-verify] [--no-history] [--json] [--timeout SECONDS]",
    .summary = R"(write back the settings a controller held before a write, to that controller
only)",
    .help = R"(Writes back the automatic copy of a controller's settings kept before a write:
with --serial, the copy before the newest write to that serial number in the write
history (--entry 2 the one before it, and so on); or FILE, such a copy named. The
controller is read first and the copy is refused (exit 2) when its serial number or
model differs from the controller's, naming both (--force writes it all the same).
Then the changes on the controller are shown and the copy is written as write does:
adjusted as the window would, the controller's settings kept as an automatic copy
first, the write recorded in the history (as a restore, naming the copy) before the
first frame, read back and compared.

  --serial TEXT    the controller's serial number, as the history names it
  --entry N        the N-th newest write to it (default 1)
  --dry-run        show what would change on the controller and send nothing
  --force          write a copy of another serial number or model
  --no-verify      skip the read-back
  --no-history     write without a record in the history
  --json           the report as JSON
)",
    .options = {{"serial", "TEXT"},
                {"entry", "N"},
                {"dry-run"},
                {"force"},
                {"no-verify"},
                {"no-history"},
                {"json"}},
    .minimumArguments = 0,
    .maximumArguments = 1,
    .takes = "a file or --serial",
    .inputFiles = 0,
    .port = true,
    .ends = {EndReason::WrittenAlike, EndReason::NoVerifyNotReadBack, EndReason::DryRunNothingSent,
             EndReason::BadUsage, EndReason::FileUnreadable, EndReason::StdoutUnwritable,
             EndReason::OtherController, EndReason::NoSuchWrite, EndReason::NotRecorded,
             EndReason::PortNotOpened, EndReason::NoStatus, EndReason::NotLinked,
             EndReason::WriteIncomplete, EndReason::Unplugged, EndReason::ReadBackDiffers,
             EndReason::Unconfirmed},

};

} // namespace cli
