#include "settings/listing_file.h"

#include "settings/settings_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

std::string ReadListedBytes(const std::string& path, SettingsImage& image, std::time_t& changed) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return SettingsFileError::MessageForErrno(errno, path);
    }
    struct stat st {};
    ssize_t n = -1;
    std::string reason;
    if (::fstat(fd, &st) != 0) {
        reason = SettingsFileError::MessageForErrno(errno, path);
    } else if (S_ISDIR(st.st_mode)) {
        reason = SettingsFileError::MessageForErrno(EISDIR, path);
    } else if (!S_ISREG(st.st_mode)) {
        reason = SettingsFileError::MessageFor(SettingsFileError::NotRegularFile);
    } else if (st.st_size < off_t(kImageSize)) {
        reason = SettingsFileError::MessageFor(SettingsFileError::ReadBeyondEnd);
    } else if ((n = ::pread(fd, image.bytes.data(), kListedBytes, 0)) != ssize_t(kListedBytes)) {
        reason = n < 0 ? SettingsFileError::MessageForErrno(errno, path)
                       : SettingsFileError::MessageFor(SettingsFileError::ReadBeyondEnd);
    }
    ::close(fd);
    changed = st.st_mtime;
    return reason;
}

std::string LocalTime(std::time_t seconds) {
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

} // namespace settings
