#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

QString AppendLine(const QString& path, const QByteArray& line) {
    // Opened for appending, Windows positions every write at the end itself.
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly) || file.write(line) != line.size() ||
        !file.flush()) {
        return file.errorString();
    }
    return {};
}

} // namespace platform
