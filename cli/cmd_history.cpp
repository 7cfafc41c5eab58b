// ebikeset-cli history: every write attempt recorded.
#include "cli/command.h"
#include "cli/escape.h"
#include "platform/app_paths.h"
#include "platform/write_records.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <cstdio>

namespace cli {

namespace {

int History(Arguments a) {
    const QString path = platform::WriteHistoryPath(
        platform::UserFileLocations(QCoreApplication::applicationDirPath()));
    int shown = 0;
    const QStringList problems = platform::ReadWriteHistory(path, [&](const QJsonObject& entry) {
        const auto text = [&](const char* key) {
            return entry.value(QLatin1String(key)).toString();
        };
        if (a.serial && text("serialNumber") != *a.serial) {
            return;
        }
        ++shown;
        if (a.json) {
            PrintJsonLine(entry);
            return;
        }
        const QString outcome = text("outcome") == QLatin1String("interrupted")
                                    ? QStringLiteral("interrupted: outcome not known")
                                    : text("outcome");
        QString out =
            QStringLiteral("%1  %2  serial number %3, model %4: %5\n")
                .arg(text("time"), EscapeControls(text("device")),
                     EscapeControls(text("serialNumber")), EscapeControls(text("model")), outcome);
        if (!text("error").isEmpty()) {
            out += QStringLiteral("  why: %1\n").arg(EscapeControls(text("error")));
        }
        if (!text("profile").isEmpty()) {
            out += QStringLiteral("  profile: %1\n").arg(EscapeControls(text("profile")));
        }
        if (!text("before").isEmpty()) {
            out += QStringLiteral("  before: %1\n").arg(PrintableName(text("before")));
        }
        const QJsonArray changes = entry.value(QLatin1String("changes")).toArray();
        for (const QJsonValue& change : changes) {
            const QJsonObject c = change.toObject();
            out += QStringLiteral("  %1: %2 \u2192 %3\n")
                       .arg(EscapeControls(c.value(QLatin1String("field")).toString()),
                            EscapeControls(c.value(QLatin1String("old")).toString()),
                            EscapeControls(c.value(QLatin1String("new")).toString()));
        }
        if (changes.isEmpty()) {
            out += QStringLiteral("  no setting changed\n");
        }
        Print(out);
    });
    for (const QString& problem : problems) {
        std::fprintf(stderr, "ebikeset-cli: %s: %s\n", Shown(path).toLocal8Bit().constData(),
                     problem.toLocal8Bit().constData());
    }
    if (shown == 0) {
        std::fprintf(stderr, "ebikeset-cli: no write recorded%s in %s\n",
                     a.serial ? " for that serial number" : "",
                     Shown(path).toLocal8Bit().constData());
    }
    return ExitOk;
}

} // namespace

const Command kHistoryCommand{
    .name = "history",
    .run = History,
    .synopsis = "history [--serial TEXT] [--json]",
    .summary = R"(every write attempt: when, to which controller, what changed, what happened)",
    .help = R"(Shows the write history, oldest first: for every write attempt of the window, of
write or of apply, its time, the controller's model and serial number, the automatic copy of its
settings before the write, the profile applied, the changes and the outcome
(verified, committed, not verified, not confirmed, differs or failed, with the reason;
"interrupted: outcome not known" for a write that began and was never finished, as
after kill -9 or a crash). The history is history.jsonl beside the automatic copies'
folder Temp/ (the manual page lists its fields).

  --serial TEXT    only the writes to the controller with this serial number
  --json           the entries as JSON, one object per line: a write's outcome line,
                   or its intent with outcome "interrupted"
)",
    .options = {{"serial", "TEXT"}, {"json"}},
    .minimumArguments = 0,
    .maximumArguments = 0,
    .takes = "no arguments",
    .inputFiles = 0,
    .port = false,
    .exitCodes = R"(  0  done, also when no write is recorded
  2  bad usage, standard output that cannot be written
)",
};

} // namespace cli
