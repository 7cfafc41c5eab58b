/*
 * Answers a listing's questions about the file system: what a path is, which names a folder holds,
 * and the bytes of one settings file. The flag the folder walk takes from d_type can be handed to
 * the image read, which then needs no fstat before reading. System failures come back as an errno
 * value or a message text, not as exceptions.
 */
#include "settings/listing_file.h"

#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

PathLook LookAt(const std::string& path) {
    PathLook look;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        look.error = errno;
        return look;
    }
    look.folder = S_ISDIR(st.st_mode);
    look.changed = st.st_mtime;
    return look;
}

int ForEachEntry(const std::string& folder,
                 const std::function<void(const char* name, bool regular)>& found) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return errno;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // d_type may be DT_UNKNOWN on some file systems and is DT_LNK for a link. Both give false,
        // which means "not known to be regular", not "no regular file".
        found(entry->d_name, entry->d_type == DT_REG);
        // readdir returns null at the end and on failure alike; only errno tells them apart, so
        // whatever the callback left there is cleared.
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    return err;
}

std::string ReadListedImage(const std::string& path, bool regular, SettingsImage& image) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
    // refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return SettingsFileError::messageForErrno(errno, path);
    }
    struct stat st {};
    std::string reason;
    std::array<std::uint8_t, kImageSize + 1> bytes{};
    if (!regular && ::fstat(fd, &st) != 0) {
        reason = SettingsFileError::messageForErrno(errno, path);
    } else if (!regular && S_ISDIR(st.st_mode)) {
        reason = SettingsFileError::messageForErrno(EISDIR, path);
    } else if (!regular && !S_ISREG(st.st_mode)) {
        reason = SettingsFileError::messageFor(SettingsFileError::NotRegularFile);
    } else if (const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
               n != ssize_t(kImageSize)) {
        // A regular file reads whole: fewer bytes are all there are, one more is too many.
        if (n < 0) {
            reason = SettingsFileError::messageForErrno(errno, path);
        } else if (n < ssize_t(kImageSize)) {
            reason = SettingsFileError::messageFor(SettingsFileError::ReadBeyondEnd);
        } else {
            ::fstat(fd, &st);
            reason = WrongSizeText(std::to_string(st.st_size));
        }
    } else {
        std::copy_n(bytes.begin(), kImageSize, image.bytes.begin());
    }
    ::close(fd);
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
