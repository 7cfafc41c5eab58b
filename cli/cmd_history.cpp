// ebikeset-cli history: every write attempt recorded.
#include "cli/command.h"
#include "cli/escape.h"
#include "cli/output.h"
#include "platform/app_paths.h"
#include "platform/write_records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <cstdio>
#include <optional>

namespace cli {

namespace {

// --since: an ISO 8601 date (from its start) or date-time, in local time unless it gives an
// offset.
QDateTime Since(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10) {
        return date.startOfDay();
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid() || text.size() < 16) {
        UsageError(QStringLiteral("--since takes an ISO 8601 date or date-time (2026-12-17, "
                                  "2026-12-17T08:30, 2026-12-17T08:30+08:00), not '%1'")
                       .arg(text),
                   &kHistoryCommand);
    }
    return time;
}

QString Text(const QJsonObject& entry, const char* key) {
    return entry.value(QLatin1String(key)).toString();
}

QString ChangesText(const QJsonObject& entry, const QString& separator) {
    QStringList lines;
    for (const QJsonValue& change : entry.value(QLatin1String("changes")).toArray()) {
        const QJsonObject c = change.toObject();
        lines.append(QStringLiteral("%1: %2 \u2192 %3")
                         .arg(EscapeControls(Text(c, "field")), EscapeControls(Text(c, "old")),
                              EscapeControls(Text(c, "new"))));
    }
    return lines.join(separator);
}

QString JsonText(const QJsonValue& value) {
    return value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                          : value.toString();
}

constexpr const char* kCsvColumns[] = {"time",
                                       "program",
                                       "device",
                                       "model",
                                       "serialNumber",
                                       "hardwareVersion",
                                       "softwareVersion",
                                       "profile",
                                       "restore",
                                       "outcome",
                                       "error",
                                       "before",
                                       "changes",
                                       "sent",
                                       "commitSent",
                                       "confirmed",
                                       "verified"};

QString CsvLine(const QJsonObject& entry) {
    QStringList fields;
    for (const char* column : kCsvColumns) {
        const QLatin1String key(column);
        if (key == QLatin1String("changes")) {
            fields.append(CsvField(ChangesText(entry, QStringLiteral("; "))));
        } else if (key == QLatin1String("sent")) {
            QStringList sent;
            for (const QJsonValue& block : entry.value(key).toArray()) {
                sent.append(block.toString());
            }
            fields.append(CsvField(sent.join(QStringLiteral(", "))));
        } else {
            const QJsonValue value = entry.value(key);
            fields.append(CsvField(EscapeControls(JsonText(value)),
                                   value.isBool() || key == QLatin1String("time") ? CsvCell::Number
                                                                                  : CsvCell::Text));
        }
    }
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString TextLines(const QJsonObject& entry) {
    const auto text = [&](const char* key) { return Text(entry, key); };
    const QString outcome = text("outcome") == QLatin1String("interrupted")
                                ? QStringLiteral("interrupted: outcome not known")
                                : text("outcome");
    QString out =
        QStringLiteral("%1  %2  serial number %3, model %4: %5\n")
            .arg(text("time"), EscapeControls(text("device")), EscapeControls(text("serialNumber")),
                 EscapeControls(text("model")), outcome);
    if (!text("error").isEmpty()) {
        out += QStringLiteral("  why: %1\n").arg(EscapeControls(text("error")));
    }
    if (!text("profile").isEmpty()) {
        out += QStringLiteral("  profile: %1\n").arg(EscapeControls(text("profile")));
    }
    if (!text("restore").isEmpty()) {
        out += QStringLiteral("  restores: %1\n").arg(PrintableName(text("restore")));
    }
    if (!text("before").isEmpty()) {
        out += QStringLiteral("  before: %1\n").arg(PrintableName(text("before")));
    }
    const QString changes = ChangesText(entry, QStringLiteral("\n  "));
    out += changes.isEmpty() ? QStringLiteral("  no setting changed\n")
                             : QStringLiteral("  %1\n").arg(changes);
    return out;
}

int History(Arguments a) {
    const std::optional<QString> format = FormatOption(a, kHistoryCommand);
    if (format && *format != QLatin1String("csv")) {
        UsageError(QStringLiteral("history --format takes csv, not '%1'").arg(*format),
                   &kHistoryCommand);
    }
    const bool csv = format.has_value();
    const std::optional<QString> serial = a.options.value("serial");
    const std::optional<QString> sinceText = a.options.value("since");
    const std::optional<QDateTime> since =
        sinceText ? std::optional(Since(*sinceText)) : std::nullopt;
    const QString path = platform::WriteHistoryPath(
        platform::UserFileLocations(QCoreApplication::applicationDirPath()));
    if (csv) {
        QString header;
        for (const char* column : kCsvColumns) {
            header += (header.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1String(column);
        }
        Print(header + QStringLiteral("\r\n"));
    }
    qint64 shown = 0;
    platform::ReadWriteHistory(
        path,
        [&](const QJsonObject& entry, const QByteArray& kept) {
            if (serial && Text(entry, "serialNumber") != *serial) {
                return;
            }
            if (since && !(QDateTime::fromString(Text(entry, "time"), Qt::ISODate) >= *since)) {
                return;
            }
            ++shown;
            if (a.options.has("json") && !kept.isEmpty() && !JsonNeedsEscaping(kept)) {
                WriteOut(kept.trimmed() + '\n'); // as kept: no need to write it anew
            } else if (a.options.has("json")) {
                PrintJsonLine(entry);
            } else if (csv) {
                WriteOut(CsvLine(entry).toUtf8());
            } else {
                Print(TextLines(entry));
            }
        },
        [&](const QString& problem) {
            std::fprintf(stderr, "ebikeset-cli: %s: %s\n", Shown(path).toLocal8Bit().constData(),
                         problem.toLocal8Bit().constData());
        },
        a.options.has("newest-first"));
    if (shown == 0) {
        std::fprintf(stderr, "ebikeset-cli: no write recorded%s in %s\n",
                     serial || since ? " that matches" : "", Shown(path).toLocal8Bit().constData());
    }
    return ExitOk;
}

} // namespace

const Command kHistoryCommand{
    .name = "history",
    .run = History,
    .synopsis = "history [--serial TEXT] [--since DATE] [--newest-first] [--json | --format csv]",
    .summary = R"(every write attempt: when, to which controller, what changed, what happened)",
    .help = R"(Shows the write history, oldest first: for every write attempt of the window, of
write or of apply, its time, the controller's model and serial number, the automatic copy of its
settings before the write, the profile applied, the changes and the outcome
(verified, committed, not verified, not confirmed, differs or failed, with the reason;
"interrupted: outcome not known" for a write that began and was never finished, as
after kill -9 or a crash). The history is history.jsonl beside the automatic copies'
folder Temp/ (the manual page lists its fields).

  --serial TEXT    only the writes to the controller with this serial number
  --since DATE     only the writes from this ISO 8601 date or date-time on, in local
                   time unless it gives an offset (2026-12-17, 2026-12-17T08:30,
                   2026-12-17T08:30+08:00)
  --newest-first   the newest write first
  --json           the entries as JSON, one object per line: a write's outcome line,
                   or its intent with outcome "interrupted"
  --format csv     the entries as CSV (UTF-8, CRLF line ends), one row per write
)",
    .options =
        {{"serial", "TEXT"}, {"since", "DATE"}, {"newest-first"}, {"json"}, {"format", "FORMAT"}},
    .minimumArguments = 0,
    .maximumArguments = 0,
    .takes = "no arguments",
    .inputFiles = 0,
    .port = false,
    .ends = {EndReason::Done, EndReason::NoWriteRecorded, EndReason::BadUsage,
             EndReason::StdoutUnwritable},

};

} // namespace cli
