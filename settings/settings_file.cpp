#include "settings/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

namespace fs = std::filesystem;

int CauseOfErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT: {
        // A missing file in an existing folder, or a folder of the path that is missing.
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        const bool folderExists = parent.empty() || fs::is_directory(parent, ec);
        return folderExists ? SettingsFileError::FileNotFound : SettingsFileError::InvalidFilename;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
        return SettingsFileError::InvalidFilename;
    case EMFILE:
    case ENFILE:
        return SettingsFileError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return SettingsFileError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return SettingsFileError::DiskFull;
    default:
        return err;
    }
}

[[noreturn]] void Fail(int err, const std::string& path) {
    throw SettingsFileError(CauseOfErrno(err, path));
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closing can report a late write error (NFS, quota).
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// Writes all bytes or fails with the cause; a write that stops short means the disk is full.
void WriteAll(int fd, const SettingsImage& image, const std::string& path) {
    std::size_t done = 0;
    while (done < kImageSize) {
        const ssize_t n = ::write(fd, image.bytes.data() + done, kImageSize - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno, path);
        }
        if (n == 0) {
            throw SettingsFileError(SettingsFileError::DiskFull);
        }
        done += static_cast<std::size_t>(n);
    }
}

bool HasNoWriteBit(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

// Devices and pipes (and /dev/full) are written in place; only regular files are replaced.
void SaveInPlace(const std::string& path, const SettingsImage& image) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    WriteAll(fd.get(), image, path);
    if (fd.close() != 0) {
        Fail(errno, path);
    }
}

} // namespace

SettingsFileError::SettingsFileError(int cause)
    : std::runtime_error(MessageFor(cause)), cause_(cause) {}

std::string SettingsFileError::MessageFor(int cause) {
    switch (cause) {
    case FileNotFound:
        return "File not found";
    case InvalidFilename:
        return "Invalid filename";
    case TooManyOpenFiles:
        return "Too many open files";
    case AccessDenied:
        return "File access denied";
    case ReadBeyondEnd:
        return "Read beyond end of file";
    case DiskFull:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(cause);
    }
}

void LoadSettingsFile(const std::string& path, SettingsImage& image) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    SettingsImage loaded;
    std::size_t done = 0;
    while (done < kImageSize) {
        const ssize_t n = ::read(fd.get(), loaded.bytes.data() + done, kImageSize - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno, path);
        }
        if (n == 0) {
            throw SettingsFileError(SettingsFileError::ReadBeyondEnd);
        }
        done += static_cast<std::size_t>(n);
    }
    image = loaded;
}

void SaveSettingsFile(const std::string& path, const SettingsImage& image) {
    std::string target = path;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (HasNoWriteBit(st)) {
            // Root ignores mode bits; a read-only file is refused all the same.
            throw SettingsFileError(SettingsFileError::AccessDenied);
        }
        if (!S_ISREG(st.st_mode)) {
            SaveInPlace(path, image);
            return;
        }
        // Replace what a link points at, not the link itself.
        std::error_code ec;
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) {
            target = resolved.string();
        }
    } else if (errno != ENOENT) {
        Fail(errno, path);
    }

    const fs::path targetPath(target);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    try {
        if (exists) {
            ::fchmod(fd.get(), st.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd.get(), 0666 & ~mask);
        }
        WriteAll(fd.get(), image, path);
        if (::fsync(fd.get()) != 0 || fd.close() != 0) {
            Fail(errno, path);
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            Fail(errno, path);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

} // namespace settings
