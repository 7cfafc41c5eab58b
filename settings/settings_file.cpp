#include "settings/settings_file.h"

#include <cerrno>
#include <cstring>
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
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closing can report a late write error (NFS, quota).
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

  private:
    int m_fd;
};

// Opened without waiting for the other end of a FIFO; later reads and writes block as usual.
int OpenNonBlocking(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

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

bool MayWrite(const std::string& path, int mode) {
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

std::string FolderOf(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// The path a chain of symbolic links ends at, whether that exists or not.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : (fs::path(FolderOf(path)) / target).string();
    }
    return path; // opening it reports the loop
}

// Devices and pipes: written as they are, nothing is ever renamed over them.
void WriteDevice(const std::string& path, const SettingsImage& image) {
    Fd fd(OpenNonBlocking(path, O_WRONLY | O_TRUNC));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    WriteAll(fd.get(), image, path);
    if (fd.close() != 0) {
        Fail(errno, path);
    }
}

// A file whose folder the user may not write: its content is rewritten where it is.
void RewriteInPlace(const std::string& path, const SettingsImage& image) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    WriteAll(fd.get(), image, path);
    if (::ftruncate(fd.get(), static_cast<off_t>(kImageSize)) != 0 || ::fsync(fd.get()) != 0 ||
        fd.close() != 0) {
        Fail(errno, path);
    }
}

// A new file beside the target, complete on disk, then renamed over it. `old` describes the
// file being replaced, whose mode and owner the new one keeps.
void ReplaceAtomically(const std::string& target, const SettingsImage& image,
                       const struct stat* old) {
    // A short name: the target's own name may already be as long as the system allows.
    std::string temp = (fs::path(FolderOf(target)) / ".ebikeset-XXXXXX").string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        Fail(errno, target);
    }
    try {
        if (old != nullptr) {
            ::fchmod(fd.get(), old->st_mode & 07777);
            if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
                // Best effort: only the superuser can give a file away.
                [[maybe_unused]] const int ignored = ::fchown(fd.get(), old->st_uid, old->st_gid);
            }
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd.get(), 0666 & ~mask);
        }
        WriteAll(fd.get(), image, target);
        if (::fsync(fd.get()) != 0 || fd.close() != 0) {
            Fail(errno, target);
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            Fail(errno, target);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

} // namespace

SettingsFileError::SettingsFileError(int cause)
    : std::runtime_error(MessageFor(cause)), m_cause(cause) {}

SettingsFileError::SettingsFileError(int cause, const std::string& path)
    : std::runtime_error(MessageFor(cause) + ": " + path), m_cause(cause) {}

std::string SettingsFileError::MessageForErrno(int err, const std::string& path) {
    return MessageFor(CauseOfErrno(err, path));
}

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
    case NotRegularFile:
        return "Not a regular file";
    default:
        break;
    }
    // The system's own words where it has them.
    const std::string text = cause > 0 ? std::strerror(cause) : std::string();
    if (text.empty() || text.rfind("Unknown error", 0) == 0) {
        return "I/O error " + std::to_string(cause);
    }
    return text;
}

void LoadSettingsFd(int fd, SettingsImage& image) {
    SettingsImage loaded;
    std::size_t done = 0;
    while (done < kImageSize) {
        const ssize_t n = ::read(fd, loaded.bytes.data() + done, kImageSize - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SettingsFileError(CauseOfErrno(errno, {}));
        }
        if (n == 0) {
            throw SettingsFileError(SettingsFileError::ReadBeyondEnd);
        }
        done += static_cast<std::size_t>(n);
    }
    image = loaded;
}

void LoadSettingsFile(const std::string& path, SettingsImage& image) {
    Fd fd(OpenNonBlocking(path, O_RDONLY));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        Fail(errno, path);
    }
    if (S_ISDIR(st.st_mode)) {
        throw SettingsFileError(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        throw SettingsFileError(SettingsFileError::NotRegularFile);
    }
    LoadSettingsFd(fd.get(), image);
}

void SaveSettingsFile(const std::string& path, const SettingsImage& image) {
    const std::string target = FollowLinks(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            Fail(errno, path);
        }
        ReplaceAtomically(target, image, nullptr);
        return;
    }
    // Mode bits do not stop the superuser; a read-only file is refused all the same.
    if (HasNoWriteBit(st)) {
        throw SettingsFileError(SettingsFileError::AccessDenied);
    }
    if (S_ISDIR(st.st_mode)) {
        throw SettingsFileError(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        WriteDevice(target, image);
        return;
    }
    if (!MayWrite(target, W_OK)) {
        Fail(errno, path);
    }
    // Renaming over the file needs the folder, and would hand another user's file to this one.
    const bool mayReplace =
        MayWrite(FolderOf(target), W_OK | X_OK) && (st.st_uid == ::geteuid() || ::geteuid() == 0);
    if (mayReplace) {
        ReplaceAtomically(target, image, &st);
    } else {
        RewriteInPlace(target, image);
    }
}

std::string SaveNewSettingsFile(const std::string& folder, const std::string& stem,
                                const SettingsImage& image) {
    const std::string first = (fs::path(folder) / (stem + ".can")).string();
    for (int n = 1; n <= 1000; ++n) {
        const std::string path =
            n == 1 ? first
                   : (fs::path(folder) / (stem + "-" + std::to_string(n) + ".can")).string();
        Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw SettingsFileError(CauseOfErrno(errno, path), path);
        }
        try {
            WriteAll(fd.get(), image, path);
            if (::fsync(fd.get()) != 0 || fd.close() != 0) {
                Fail(errno, path);
            }
        } catch (const SettingsFileError& error) {
            ::unlink(path.c_str());
            throw SettingsFileError(error.cause(), path);
        }
        return path;
    }
    throw SettingsFileError(EEXIST, first);
}

} // namespace settings
