#include "platform/file_attributes.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";
constexpr unsigned kHidden = 0x2;

// The attribute word stored on the file, or nothing when there is none or it is not hex text.
std::optional<unsigned> ReadAttributes(const QByteArray& path) {
    char buf[64];
    const ssize_t n = ::getxattr(path.constData(), kAttrName, buf, sizeof buf - 1);
    if (n <= 0) {
        return std::nullopt;
    }
    QByteArray text(buf, n);
    while (text.endsWith('\0')) {
        text.chop(1);
    }
    bool ok = false;
    const unsigned value = text.trimmed().toUInt(&ok, 16); // accepts the 0x prefix
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

bool WriteAttributes(const QByteArray& path, unsigned value) {
    const QByteArray text = "0x" + QByteArray::number(value, 16);
    return ::setxattr(path.constData(), kAttrName, text.constData(), text.size(), 0) == 0;
}

} // namespace

bool IsHidden(const QString& path) {
    const auto attrs = ReadAttributes(QFile::encodeName(path));
    return attrs && (*attrs & kHidden);
}

void MarkHidden(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        return;
    }
    const unsigned attrs = ReadAttributes(name).value_or(0);
    if (attrs & kHidden) {
        return;
    }
    const unsigned value = (attrs | kHidden) & 0xFFFFu;
    if (WriteAttributes(name, value) || errno != EACCES || st.st_uid != ::geteuid()) {
        return;
    }
    // User attributes need write permission; an owner may lend it to a read-only file for the
    // moment, as setting the attribute on Windows does not depend on it.
    if (::chmod(name.constData(), (st.st_mode & 07777) | S_IWUSR) == 0) {
        WriteAttributes(name, value);
        ::chmod(name.constData(), st.st_mode & 07777);
    }
}

} // namespace platform
