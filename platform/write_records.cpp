#include "platform/write_records.h"

#include "settings/automatic_copy.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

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
        return QStringLiteral("not verified");
    case Check::NotAsked:
        break;
    }
    return QStringLiteral("committed");
}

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

QJsonObject WriteHistoryEntry(const QString& program, const QString& device,
                              const settings::SettingsImage& controller, const QString& beforeCopy,
                              const settings::ImageDifference& changes,
                              const proto::WriteOutcome& outcome, const QDateTime& time) {
    QJsonArray changed;
    for (const settings::Difference& d : changes.values) {
        changed.append(QJsonObject{{"field", QString::fromStdString(d.name)},
                                   {"old", QString::fromLatin1(d.oldText)},
                                   {"new", QString::fromLatin1(d.newText)}});
    }
    using Check = proto::WriteOutcome::Check;
    const QJsonValue verified = outcome.check == Check::Verified  ? QJsonValue(true)
                                : outcome.check == Check::Differs ? QJsonValue(false)
                                                                  : QJsonValue(QJsonValue::Null);
    QJsonObject entry{{"time", time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)},
                      {"program", program},
                      {"model", Text(controller, settings::modelName)},
                      {"serialNumber", Text(controller, settings::serialNumber)},
                      {"hardwareVersion", Text(controller, settings::hardwareVersion)},
                      {"softwareVersion", Text(controller, settings::softwareVersion)},
                      {"changes", changed},
                      {"sent", SentBlocksJson(outcome)},
                      {"committed", outcome.commitSent},
                      {"verified", verified},
                      {"outcome", OutcomeText(outcome)},
                      {"error", outcome.failure.empty()
                                    ? QJsonValue(QJsonValue::Null)
                                    : QJsonValue(QString::fromStdString(outcome.failure))}};
    InsertJsonPath(entry, QStringLiteral("device"), device);
    if (beforeCopy.isEmpty()) {
        entry.insert(QStringLiteral("before"), QJsonValue::Null);
    } else {
        InsertJsonPath(entry, QStringLiteral("before"), beforeCopy);
    }
    return entry;
}

QString AppendWriteHistory(const QString& path, const QJsonObject& entry) {
    QDir().mkpath(QFileInfo(path).path());
    return AppendLine(path, QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

WriteHistory ReadWriteHistory(const QString& path) {
    WriteHistory history;
    QFile file(path);
    if (!file.exists()) {
        return history;
    }
    // A pipe or device in its place would hang or never end the read.
    if (!QFileInfo(path).isFile()) {
        history.problems.append(QStringLiteral("not a regular file"));
        return history;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        history.problems.append(file.errorString());
        return history;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        ++number;
        if (line.isEmpty()) {
            continue;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject() || !doc.object().contains(QStringLiteral("outcome"))) {
            history.problems.append(QStringLiteral("line %1: not a history entry").arg(number));
            continue;
        }
        history.entries.append(doc.object());
    }
    return history;
}

} // namespace platform
