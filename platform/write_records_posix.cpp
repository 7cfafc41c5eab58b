#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of text at the end of the file, or returns why not.
QString WriteWhole(int fd, const QByteArray& text) {
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, std::size_t(text.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return SystemReason(n < 0 ? errno : ENOSPC);
        }
        done += n;
    }
    return {};
}

} // namespace

QString AppendLine(const QString& path, const QByteArray& line, const QByteArray& header) {
    // Read as well, to see how the file ends; no symbolic link, and no pipe to wait on.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        return errno == ELOOP ? QStringLiteral("a symbolic link, not a regular file")
                              : SystemReason(errno);
    }
    QString error;
    struct stat st {};
    // The lock keeps lines of processes that append at once from interleaving, also where one
    // write() is not whole (a full disk, a signal).
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
        error = SystemReason(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("not a regular file");
    }
    if (error.isEmpty()) {
        // A line cut by a crash or a full disk before must not swallow this one.
        char last = '\n';
        QByteArray text = line;
        if (st.st_size == 0) {
            text.prepend(header);
        } else if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') {
            text.prepend('\n');
        }
        error = WriteWhole(fd, text);
        if (error.isEmpty() && ::fsync(fd) != 0) {
            error = SystemReason(errno);
        }
        // Not written whole, or not for certain: none of it stays to be read as a record.
        if (!error.isEmpty() && ::ftruncate(fd, st.st_size) == 0) {
            ::fsync(fd);
        }
    }
    if (::close(fd) != 0 && error.isEmpty()) {
        error = SystemReason(errno);
    }
    return error;
}

} // namespace platform
