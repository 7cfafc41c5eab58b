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
    const platform::WriteHistory history = platform::ReadWriteHistory(path);
    for (const QString& problem : history.problems) {
        std::fprintf(stderr, "ebikeset-cli: %s: %s\n", Shown(path).toLocal8Bit().constData(),
                     problem.toLocal8Bit().constData());
    }
    int shown = 0;
    for (const QJsonObject& entry : history.entries) {
        const auto text = [&](const char* key) {
            return entry.value(QLatin1String(key)).toString();
        };
        if (a.serial && text("serialNumber") != *a.serial) {
            continue;
        }
        ++shown;
        if (a.json) {
            PrintJsonLine(entry);
            continue;
        }
        QString out = QStringLiteral("%1  %2  serial number %3, model %4: %5\n")
                          .arg(text("time"), EscapeControls(text("device")),
                               EscapeControls(text("serialNumber")), EscapeControls(text("model")),
                               text("outcome"));
        if (!text("error").isEmpty()) {
            out += QStringLiteral("  why: %1\n").arg(EscapeControls(text("error")));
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
settings before the write, the changes and the outcome (verified, committed, not
verified, differs or failed, with the reason). The history is history.jsonl beside
the automatic copies' folder Temp/.

  --serial TEXT    only the writes to the controller with this serial number
  --json           the entries as JSON, one object per line as they are kept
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
