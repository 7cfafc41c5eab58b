#include "platform/whole_file.h"

#include <QSaveFile>

namespace platform {

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Flushed before the commit: Qt 6.4's commit puts the new file in place even when its
    // buffered write failed (a full disk), leaving it empty.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        return file.errorString();
    }
    return {};
}

} // namespace platform
