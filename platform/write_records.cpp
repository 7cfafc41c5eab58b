/*
 * Records each controller write as JSON lines and reads them back. WriteJournal::begin builds an
 * entry with a fresh id, appends it and keeps it; finish copies that entry, adds the result and
 * appends it under the same id, so begin has to come first. ReadWriteHistory goes through the file
 * twice: the first pass finds the intents left without an outcome and counts the lines, the second
 * hands out the entries in the order asked for. Saving the automatic copy and the small JSON
 * helpers stand beside this.
 */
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
#include <algorithm>

namespace platform {

namespace {

QString Text(const settings::SettingsImage& image, const settings::Block& block) {
    // Latin-1 turns each byte into one character, so no byte of the block is lost or rejected.
    return QString::fromLatin1(settings::BlockText(image, block));
}

QString OutcomeText(const proto::WriteOutcome& outcome) {
    using Check = proto::WriteOutcome::Check;
    // Tested before the check result: without a commit the write has failed, whatever `check`
    // holds.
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
    // Reached for NotAsked: the commit went out and no read-back was wanted.
    return QStringLiteral("committed");
}

QJsonValue TextOrNull(const std::string& text) {
    return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(text));
}

const QString kRecord = QStringLiteral("record");
const QString kIntent = QStringLiteral("intent");
// Serves both as a value and as a key: an outcome line holds "record":"outcome" and also
// "outcome":"verified" or another result.
const QString kOutcome = QStringLiteral("outcome");
const QString kId = QStringLiteral("id");

// The entry as one line of the history, in its folder.
QString AppendWriteHistory(const QString& path, const QJsonObject& entry) {
    QDir().mkpath(QFileInfo(path).path());
    // Compact JSON has no raw line breaks, since those inside strings are escaped. One entry
    // therefore stays one line, which LineReader depends on.
    return AppendLine(path, QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

QString SaveAutomaticCopy(const QString& folder, const settings::SettingsImage& image,
                          const QDateTime& time) {
    QDir().mkpath(folder); // a failure shows as the save's own error
    const QDate d = time.date();
    const QTime t = time.time();
    const std::string stem =
        settings::AutomaticCopyStem(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    // The folder goes in through encodeName and the path comes back through decodeName, so both
    // sides use the file system's encoding.
    return QFile::decodeName(QByteArray::fromStdString(
        settings::SaveNewSettingsFile(QFile::encodeName(folder).toStdString(), stem, image)));
}

QString OffsetTimeText(const QDateTime& time) {
    // A local time prints without its offset in ISODate. Converted to a fixed offset, 14:00 two
    // hours ahead of UTC ends in "14:00:00+02:00".
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonArray SentBlocksJson(const proto::WriteOutcome& outcome) {
    QJsonArray sent;
    for (std::size_t i = 0; i < outcome.sent.size(); ++i) {
        if (outcome.sent[i]) {
            // The flags are matched to names by index, so `sent` must follow the order of
            // WritableBlocks and be no longer than it.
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
    // Decoding replaces a byte that is not UTF-8, so encoding again gives other bytes. For the
    // bytes 61 ff the text no longer matches, and "61ff" is stored beside it.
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
    // Replaces whatever an earlier begin() left, so one journal object can serve several writes in
    // turn, each with its own id.
    m_entry = QJsonObject{{kRecord, kIntent},
                          {kId, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {"time", OffsetTimeText(time)},
                          {"program", intent.program},
                          {"model", Text(intent.controller, settings::modelName)},
                          {"serialNumber", Text(intent.controller, settings::serialNumber)},
                          {"hardwareVersion", Text(intent.controller, settings::hardwareVersion)},
                          {"softwareVersion", Text(intent.controller, settings::softwareVersion)},
                          {"changes", changed}};
    InsertJsonPath(m_entry, QStringLiteral("device"), intent.device);
    // "before" is present in either case, as null when there is no copy; the optional keys below
    // are left out instead.
    if (intent.beforeCopy.isEmpty()) {
        m_entry.insert(QStringLiteral("before"), QJsonValue::Null);
    } else {
        InsertJsonPath(m_entry, QStringLiteral("before"), intent.beforeCopy);
    }
    if (!intent.profile.isEmpty()) {
        m_entry.insert(QStringLiteral("profile"), intent.profile);
    }
    if (!intent.profileSha256.isEmpty()) {
        m_entry.insert(QStringLiteral("profileSha256"), intent.profileSha256);
    }
    if (!intent.restoring.isEmpty()) {
        InsertJsonPath(m_entry, QStringLiteral("restore"), intent.restoring);
    }
    return AppendWriteHistory(m_path, m_entry);
}

QString WriteJournal::finish(const proto::WriteOutcome& outcome,
                             const settings::SettingsImage& written, const QDateTime& time) {
    using Check = proto::WriteOutcome::Check;
    QJsonObject entry = m_entry;
    // insert() overwrites the "intent" copied from m_entry; the id and the description of the
    // write stay as begin() recorded them.
    entry.insert(kRecord, kOutcome);
    entry.insert(QStringLiteral("finished"), OffsetTimeText(time));
    entry.insert(QStringLiteral("sent"), SentBlocksJson(outcome));
    entry.insert(QStringLiteral("commitSent"), outcome.commitSent);
    entry.insert(QStringLiteral("confirmed"), outcome.confirmed);
    entry.insert(QStringLiteral("verified"), outcome.check == Check::Verified ? QJsonValue(true)
                                             : outcome.check == Check::Differs
                                                 ? QJsonValue(false)
                                                 : QJsonValue(QJsonValue::Null));
    QJsonArray notTaken;
    // For any other check result notTaken stays an empty array, so the key is there in every
    // outcome line.
    if (outcome.check == Check::Differs) {
        for (const settings::Difference& d :
             settings::CompareImages(settings::WithWrittenBlocks(outcome.readBack, written),
                                     outcome.readBack)
                 .values) {
            notTaken.append(QString::fromStdString(d.name));
        }
    }
    entry.insert(QStringLiteral("notTaken"), notTaken);
    entry.insert(kOutcome, OutcomeText(outcome));
    entry.insert(QStringLiteral("error"), TextOrNull(outcome.failure));
    return AppendWriteHistory(m_path, entry);
}

namespace {

// Longer lines are none the tool wrote, and are not held in memory.
constexpr qsizetype kLongestLine = 1 << 20;
// 65536 bytes, a sixteenth of kLongestLine. Length is tested once per block, so the text carried
// over exceeds the limit by one block at most.
constexpr qint64 kBlock = 1 << 16;

// The history's lines, first to last or last to first, each with its number; a line longer
// than kLongestLine comes as an empty text with tooLong set.
class LineReader {
  public:
    using Line = std::function<void(qint64 number, const QByteArray& text, bool tooLong)>;

    explicit LineReader(QFile& file) : m_file(file) {}

    // Returns the system's reason when the file could not be read, else an empty text.
    QString forward(const Line& line) {
        if (!m_file.seek(0)) {
            return m_file.errorString();
        }
        qint64 number = 0;
        QByteArray text; // the start of a line whose end lies in a later block
        bool tooLong = false;
        QByteArray block;
        while (!m_file.atEnd()) {
            block = m_file.read(kBlock);
            // Not at the end and yet nothing read: this is an error, and going on would loop
            // forever.
            if (block.isEmpty()) {
                return m_file.errorString();
            }
            qsizetype start = 0;
            for (qsizetype end = block.indexOf('\n'); end >= 0;
                 start = end + 1, end = block.indexOf('\n', start)) {
                if (tooLong) {
                    // The end of an overlong line: it is reported once, without text, and still
                    // counted so that later numbers stay right.
                    line(++number, QByteArray(), tooLong);
                } else if (text.isEmpty()) {
                    // A view into `block` without a copy, valid only until the callback returns,
                    // because the next read replaces the block. Whoever wants to keep the text
                    // needs a deep copy.
                    line(++number, QByteArray::fromRawData(block.constData() + start, end - start),
                         tooLong);
                } else {
                    text.append(block.constData() + start, end - start);
                    line(++number, text, tooLong);
                    text.clear();
                }
                tooLong = false;
            }
            // Carries over what follows the last line break: of "a\nb\nc" the "c" waits for the
            // next block. While tooLong is set, the rest of that line is dropped.
            if (!tooLong) {
                text.append(block.constData() + start, block.size() - start);
                if (text.size() > kLongestLine) {
                    tooLong = true;
                    text.clear();
                }
            }
        }
        // A last line without a line break counts too: "a\nb" has two lines.
        if (!text.isEmpty() || tooLong) {
            line(++number, text, tooLong);
        }
        // Set only after a complete pass; backward() numbers its lines down from here.
        m_lines = number;
        return {};
    }

    // After forward(), which counted the lines.
    QString backward(const Line& line) {
        qint64 number = m_lines;
        qint64 position = m_file.size();
        QByteArray tail; // the end of a line whose start lies in an earlier block
        bool tooLong = false;
        bool last = true;
        const auto give = [&](const QByteArray& text) {
            // The end of the file after its last line break holds no line.
            if (!(last && text.isEmpty())) {
                line(number--, tooLong ? QByteArray() : text, tooLong);
            }
            last = false;
            tooLong = false;
        };
        while (position > 0) {
            const qint64 start = std::max<qint64>(0, position - kBlock);
            if (!m_file.seek(start)) {
                return m_file.errorString();
            }
            QByteArray block = m_file.read(position - start);
            // A short read would leave a gap between this block and the tail already held.
            if (block.size() != position - start) {
                return m_file.errorString();
            }
            position = start;
            qsizetype end = block.size();
            for (qsizetype i = end - 1; i >= 0; --i) {
                if (block[i] == '\n') {
                    // With "ab\ncd\n" split after the "c", the later block leaves the tail "d",
                    // and this block gives "c" + "d".
                    give(block.mid(i + 1, end - i - 1) + tail);
                    tail.clear();
                    end = i;
                }
            }
            if (!tooLong) {
                tail.prepend(block.left(end));
                if (tail.size() > kLongestLine) {
                    tooLong = true;
                    tail.clear();
                }
            }
        }
        // The first line of the file has no line break before it, so the loop never hands it out.
        give(tail);
        return {};
    }

  private:
    QFile& m_file;
    qint64 m_lines = 0;
};

// Where the text of a line this tool wrote holds "key":"value", the value; a cheap look for
// the first pass, before a line is parsed as a whole.
QByteArray Member(const QByteArray& line, const QByteArray& key) {
    // Fits only the compact form, without a space after the colon. The same pattern quoted inside
    // a value cannot match, because its quotes are escaped there.
    const QByteArray start = '"' + key + "\":\"";
    const qsizetype at = line.indexOf(start);
    if (at < 0) {
        return {};
    }
    const qsizetype from = at + start.size();
    // Stops at the first quote and does not undo escapes, which suits the values of "record" and
    // "id".
    const qsizetype end = line.indexOf('"', from);
    return end < 0 ? QByteArray() : line.mid(from, end - from);
}

} // namespace

void ReadWriteHistory(const QString& path, const HistoryEntry& entry,
                      const std::function<void(const QString&)>& problem, bool newestFirst) {
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    // A pipe or device in its place would hang or never end the read.
    if (!QFileInfo(path).isFile()) {
        problem(QStringLiteral("not a regular file"));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        problem(file.errorString());
        return;
    }
    // First the intents no outcome followed: few, so the read stays a stream.
    QSet<QByteArray> open;
    LineReader reader(file);
    // The tooLong flag can be ignored: such a line comes as empty text, in which Member finds
    // nothing.
    QString error = reader.forward([&](qint64, const QByteArray& text, bool) {
        const QByteArray record = Member(text, "record");
        if (record == "intent") {
            open.insert(Member(text, "id"));
        } else if (record == "outcome") {
            // Intents come before their outcomes in the file, so the ids left after this pass are
            // those of unfinished writes.
            open.remove(Member(text, "id"));
        }
    });
    const auto show = [&](qint64 number, const QByteArray& text, bool tooLong) {
        // Blank lines are skipped silently, though they have been counted in the numbers.
        if (!tooLong && text.trimmed().isEmpty()) {
            return;
        }
        // Text that is not valid JSON also gives an empty object, and so ends up as a problem
        // below.
        const QJsonObject line = tooLong ? QJsonObject() : QJsonDocument::fromJson(text).object();
        const QString record = line.value(kRecord).toString();
        if (record == kIntent) {
            // An intent that has its outcome is passed over, since the outcome line repeats all it
            // says.
            if (open.contains(line.value(kId).toString().toUtf8())) {
                QJsonObject interrupted = line;
                interrupted.insert(kOutcome, QStringLiteral("interrupted"));
                // The kept text is left empty, because no line of the file reads like this altered
                // object.
                entry(interrupted, {});
            }
        } else if (line.contains(kOutcome)) { // also a line from before the journal
            entry(line, text);
        } else {
            problem(QStringLiteral("line %1: not a history entry").arg(number));
        }
    };
    // The second pass needs the complete set of open ids and, going backward, the line count, so
    // it runs only when the first succeeded.
    if (error.isEmpty()) {
        error = newestFirst ? reader.backward(show) : reader.forward(show);
    }
    if (!error.isEmpty()) {
        problem(error);
    }
}

} // namespace platform
