#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Writes the bytes as the file's whole new content, or leaves the file as it was: the system's
// reason when that failed, empty otherwise.
QString WriteWholeFile(const QString& path, const QByteArray& bytes);

} // namespace platform
