#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

QString AppendLine(const QString& path, const QByteArray& line) {
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    QString error;
    // The lock keeps lines of processes that append at once from interleaving, also where one
    // write() is not whole (a full disk, a signal).
    if (::flock(fd, LOCK_EX) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    qsizetype done = 0;
    while (error.isEmpty() && done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, std::size_t(line.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            break;
        }
        done += n;
    }
    if (error.isEmpty() && ::fsync(fd) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (::close(fd) != 0 && error.isEmpty()) {
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    return error;
}

} // namespace platform
