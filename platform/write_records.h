#pragma once
// What the tool keeps of the controllers it writes to: an automatic copy of their settings
// before a write, and one line per write attempt in the write history beside the copies.
#include "link/write_sequence.h"
#include "platform/app_paths.h"
#include "settings/compare.h"
#include "settings/settings_image.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace platform {

// Saves a new automatic copy, Temp<YYYYMMDD hhmmss>.can (or -2, -3, ... when taken), in the
// folder, creating the folder when needed. Returns its path; throws settings::SettingsFileError.
QString SaveAutomaticCopy(const QString& folder, const settings::SettingsImage& image,
                          const QDateTime& time = QDateTime::currentDateTime());

// Puts a file's name under key as JSON names files: the name as text and, when its bytes are no
// UTF-8, also key_bytes with them in hexadecimal.
void InsertJsonPath(QJsonObject& object, const QString& key, const QString& path);

// ISO 8601 with the offset from UTC, so records made in other time zones compare.
QString OffsetTimeText(const QDateTime& time);

// The names of the blocks the write sent, as JSON reports list them.
QJsonArray SentBlocksJson(const proto::WriteOutcome& outcome);

// history.jsonl in the folder that holds the automatic copies.
QString WriteHistoryPath(const UserFiles& files);

// What is about to be written, as the history's line of intent keeps it.
struct WriteIntent {
    QString program;
    QString device;
    settings::SettingsImage controller; // as last read: its model, serial number, versions
    QString beforeCopy;                 // the automatic copy of its settings, or empty
    settings::ImageDifference changes;
    QString profile;       // the profile applied, or empty
    QString profileSha256; // the SHA-256 of its file, or empty
    QString restoring;     // the automatic copy written back, or empty
};

// The write history is a journal, so a write cut short by a crash or kill -9 still shows: a
// line of intent before the first frame goes out, and an outcome line with the same id after.
// Both lines carry: id, time (of the intent), program, device, model, serialNumber,
// hardwareVersion, softwareVersion, before (the automatic copy, or null), changes [{field, old,
// new}], profile and profileSha256 (the name and the SHA-256 of the file of a profile applied),
// restore (the automatic copy a restore wrote back), and record ("intent" or "outcome"). The
// outcome line adds: finished (its time), sent [block names], commitSent (the commit frame went
// out), confirmed (after it the controller reported no transfer in progress), verified (the
// read-back matched: true, false, or null when not read back), notTaken (the fields the
// read-back found other than written), outcome ("verified", "committed", "not verified",
// "not confirmed", "differs" or "failed") and error (why, or null).
class WriteJournal {
  public:
    explicit WriteJournal(QString path) : m_path(std::move(path)) {}

    // Returns the system's reason when the intent could not be recorded (then nothing may be
    // sent), else an empty text.
    QString begin(const WriteIntent& intent, const QDateTime& time = QDateTime::currentDateTime());
    // Records how the write that begin() announced ended, `written` being what was sent; the
    // same result.
    QString finish(const proto::WriteOutcome& outcome, const settings::SettingsImage& written,
                   const QDateTime& time = QDateTime::currentDateTime());
    const QString& path() const { return m_path; }

  private:
    QString m_path;
    QJsonObject m_entry;
};

// Appends a line (ending in a line break) to a regular file, creating it with `header` first
// when it is empty: under an exclusive lock, so several processes may append at once, started
// on a fresh line whatever the file ends with, and taken back when it cannot be written whole
// and made durable. Returns the system's reason on failure, else an empty text.
QString AppendLine(const QString& path, const QByteArray& line, const QByteArray& header = {});

// Reads the history as a stream, oldest or newest first, and calls `entry` for each write: an
// outcome line with its text as kept, or an intent no outcome followed, with outcome
// "interrupted" and no text; and `problem` for what cannot be read ("line 7: not a history
// entry"). A missing file is an empty history.
using HistoryEntry = std::function<void(const QJsonObject& entry, const QByteArray& kept)>;
void ReadWriteHistory(const QString& path, const HistoryEntry& entry,
                      const std::function<void(const QString&)>& problem, bool newestFirst = false);

} // namespace platform
