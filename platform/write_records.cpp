#include "platform/write_records.h"

#include "settings/automatic_copy.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

namespace platform {

// Appends one line to the file under an exclusive lock; in the system's file.
QString AppendLine(const QString& path, const QByteArray& line);

namespace {

QString Text(const settings::SettingsImage& image, const settings::Block& block) {
    return QString::fromLatin1(settings::BlockText(image, block));
}

QString OutcomeText(const proto::WriteOutcome& outcome) {
    using Check = proto::WriteOutcome::Check;
    if (!outcome.commitSent) {
        return QStringLiteral("failed");
    }
    switch (outcome.check) {
    case Check::Verified:
        return QStringLiteral("verified");
    case Check::Differs:
        return QStringLiteral("differs");
    case Check::NotDone:
        return outcome.confirmed ? QStringLiteral("not verified") : QStringLiteral("not confirmed");
    case Check::NotAsked:
        break;
    }
    return QStringLiteral("committed");
}

QString TimeText(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonValue TextOrNull(const std::string& text) {
    return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(text));
}

const QString kRecord = QStringLiteral("record");
const QString kIntent = QStringLiteral("intent");
const QString kOutcome = QStringLiteral("outcome");
const QString kId = QStringLiteral("id");

} // namespace

QString SaveAutomaticCopy(const QString& folder, const settings::SettingsImage& image,
                          const QDateTime& time) {
    QDir().mkpath(folder); // a failure shows as the save's own error
    const QDate d = time.date();
    const QTime t = time.time();
    const std::string stem =
        settings::AutomaticCopyStem(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QFile::decodeName(QByteArray::fromStdString(
        settings::SaveNewSettingsFile(QFile::encodeName(folder).toStdString(), stem, image)));
}

QJsonArray SentBlocksJson(const proto::WriteOutcome& outcome) {
    QJsonArray sent;
    for (std::size_t i = 0; i < outcome.sent.size(); ++i) {
        if (outcome.sent[i]) {
            const std::string_view name = settings::WritableBlocks[i].name;
            sent.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
        }
    }
    return sent;
}

QString WriteHistoryPath(const UserFiles& files) {
    return files.dataDir + QStringLiteral("/history.jsonl");
}

void InsertJsonPath(QJsonObject& object, const QString& key, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    const QString text = QString::fromUtf8(bytes);
    object.insert(key, text);
    if (text.toUtf8() != bytes) {
        object.insert(key + QStringLiteral("_bytes"), QString::fromLatin1(bytes.toHex()));
    }
}

QString WriteJournal::begin(const WriteIntent& intent, const QDateTime& time) {
    QJsonArray changed;
    for (const settings::Difference& d : intent.changes.values) {
        changed.append(QJsonObject{{"field", QString::fromStdString(d.name)},
                                   {"old", QString::fromLatin1(d.oldText)},
                                   {"new", QString::fromLatin1(d.newText)}});
    }
    m_entry = QJsonObject{{kRecord, kIntent},
                          {kId, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {"time", TimeText(time)},
                          {"program", intent.program},
                          {"model", Text(intent.controller, settings::modelName)},
                          {"serialNumber", Text(intent.controller, settings::serialNumber)},
                          {"hardwareVersion", Text(intent.controller, settings::hardwareVersion)},
                          {"softwareVersion", Text(intent.controller, settings::softwareVersion)},
                          {"changes", changed}};
    InsertJsonPath(m_entry, QStringLiteral("device"), intent.device);
    if (intent.beforeCopy.isEmpty()) {
        m_entry.insert(QStringLiteral("before"), QJsonValue::Null);
    } else {
        InsertJsonPath(m_entry, QStringLiteral("before"), intent.beforeCopy);
    }
    if (!intent.profile.isEmpty()) {
        m_entry.insert(QStringLiteral("profile"), intent.profile);
    }
    return AppendWriteHistory(m_path, m_entry);
}

QString WriteJournal::finish(const proto::WriteOutcome& outcome, const QDateTime& time) {
    using Check = proto::WriteOutcome::Check;
    QJsonObject entry = m_entry;
    entry.insert(kRecord, kOutcome);
    entry.insert(QStringLiteral("finished"), TimeText(time));
    entry.insert(QStringLiteral("sent"), SentBlocksJson(outcome));
    entry.insert(QStringLiteral("commitSent"), outcome.commitSent);
    entry.insert(QStringLiteral("confirmed"), outcome.confirmed);
    entry.insert(QStringLiteral("verified"), outcome.check == Check::Verified ? QJsonValue(true)
                                             : outcome.check == Check::Differs
                                                 ? QJsonValue(false)
                                                 : QJsonValue(QJsonValue::Null));
    entry.insert(kOutcome, OutcomeText(outcome));
    entry.insert(QStringLiteral("error"), TextOrNull(outcome.failure));
    return AppendWriteHistory(m_path, entry);
}

QString AppendWriteHistory(const QString& path, const QJsonObject& entry) {
    QDir().mkpath(QFileInfo(path).path());
    return AppendLine(path, QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

namespace {

// Calls line(number, object) for each line of the history that is a JSON object, and
// problem(number) for each other line that is not empty.
QString EachLine(QFile& file, const std::function<void(int, const QJsonObject&)>& line,
                 const std::function<void(int)>& problem) {
    if (!file.seek(0)) {
        return file.errorString();
    }
    int number = 0;
    QByteArray text;
    while (!file.atEnd()) {
        text = file.readLine().trimmed();
        ++number;
        if (text.isEmpty()) {
            continue;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        if (doc.isObject()) {
            line(number, doc.object());
        } else {
            problem(number);
        }
    }
    return {};
}

} // namespace

QStringList ReadWriteHistory(const QString& path,
                             const std::function<void(const QJsonObject&)>& entry) {
    QStringList problems;
    QFile file(path);
    if (!file.exists()) {
        return problems;
    }
    // A pipe or device in its place would hang or never end the read.
    if (!QFileInfo(path).isFile()) {
        return {QStringLiteral("not a regular file")};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {file.errorString()};
    }
    // First the intents no outcome followed: few, so the read stays a stream.
    QSet<QString> open;
    QString error = EachLine(
        file,
        [&](int, const QJsonObject& line) {
            const QString record = line.value(kRecord).toString();
            if (record == kIntent) {
                open.insert(line.value(kId).toString());
            } else if (record == kOutcome) {
                open.remove(line.value(kId).toString());
            }
        },
        [](int) {});
    const auto notAnEntry = [&](int number) {
        problems.append(QStringLiteral("line %1: not a history entry").arg(number));
    };
    if (error.isEmpty()) {
        error = EachLine(
            file,
            [&](int number, const QJsonObject& line) {
                const QString record = line.value(kRecord).toString();
                if (record == kIntent) {
                    if (open.contains(line.value(kId).toString())) {
                        QJsonObject interrupted = line;
                        interrupted.insert(kOutcome, QStringLiteral("interrupted"));
                        entry(interrupted);
                    }
                } else if (line.contains(kOutcome)) { // also a line from before the journal
                    entry(line);
                } else {
                    notAnEntry(number);
                }
            },
            notAnEntry);
    }
    if (!error.isEmpty()) {
        problems.append(error);
    }
    return problems;
}

} // namespace platform
