/*
 * Appends one record to a file through QFile and returns an empty string on success or the
 * system's reason on failure.
 */
#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

QString AppendLine(const QString& path, const QByteArray& line, const QByteArray& header) {
    // Opened for appending, Windows positions every write at the end itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return file.errorString();
    }
    // Taken before writing: zero means the header goes first, and a failed write cuts the file
    // back to this length.
    const qint64 start = file.size();
    QByteArray text = line;
    if (start == 0) {
        text.prepend(header);
    } else if (file.seek(start - 1) && file.read(1) != "\n") {
        text.prepend('\n');
    }
    if (file.write(text) != text.size() || !file.flush()) {
        const QString error = file.errorString();
        file.resize(start);
        return error;
    }
    return {};
}

} // namespace platform
