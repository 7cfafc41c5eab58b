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

namespace platform {

// Saves a new automatic copy, Temp<YYYYMMDD hhmmss>.can (or -2, -3, ... when taken), in the
// folder, creating the folder when needed. Returns its path; throws settings::SettingsFileError.
QString SaveAutomaticCopy(const QString& folder, const settings::SettingsImage& image,
                          const QDateTime& time = QDateTime::currentDateTime());

// Puts a file's name under key as JSON names files: the name as text and, when its bytes are no
// UTF-8, also key_bytes with them in hexadecimal.
void InsertJsonPath(QJsonObject& object, const QString& key, const QString& path);

// The names of the blocks the write sent, as JSON reports list them.
QJsonArray SentBlocksJson(const proto::WriteOutcome& outcome);

// history.jsonl in the folder that holds the automatic copies.
QString WriteHistoryPath(const UserFiles& files);

// One write attempt as the history keeps it:
// time, program, device, model, serialNumber, hardwareVersion, softwareVersion (the
// controller's as last read), before (the automatic copy of its settings before the write, or
// null), changes [{field, old, new}], sent [block names], committed, verified (true, false or
// null when not checked), outcome ("verified", "committed", "not verified", "differs",
// "failed") and error (why, or null).
QJsonObject WriteHistoryEntry(const QString& program, const QString& device,
                              const settings::SettingsImage& controller, const QString& beforeCopy,
                              const settings::ImageDifference& changes,
                              const proto::WriteOutcome& outcome,
                              const QDateTime& time = QDateTime::currentDateTime());

// Appends the entry as one line. Several processes may append at once: each line is written
// whole under an exclusive lock. Returns the system's reason on failure, else an empty text.
QString AppendWriteHistory(const QString& path, const QJsonObject& entry);

struct WriteHistory {
    QList<QJsonObject> entries; // oldest first
    QStringList problems;       // "line 7: not a history entry"
};

// Reads the history; a missing file is an empty history.
WriteHistory ReadWriteHistory(const QString& path);

} // namespace platform
