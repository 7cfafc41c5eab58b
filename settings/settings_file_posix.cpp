// The settings-file operations on a POSIX system: reading, saving under a lock, replacing a
// file only once the new one is on disk, the system's errors in the message table's words.
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace settings {

namespace {

namespace fs = std::filesystem;

SettingsFileError::Cause CauseOfErrno(int err, const std::string& path) {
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
        return SettingsFileError::SystemError;
    }
}

// The system's own words for an error number.
std::string SystemWords(int err) {
    const std::string text = err > 0 ? std::strerror(err) : std::string();
    if (text.empty() || text.rfind("Unknown error", 0) == 0) {
        return "I/O error " + std::to_string(err);
    }
    return text;
}

[[noreturn]] void Fail(int err, const std::string& path) {
    throw SettingsFileError::fromErrno(err, path);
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
    int release() { return std::exchange(m_fd, -1); }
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

// Who holds a lock on the file, as the system lists its locks: "ebikeset-cli (process 4242)".
std::string LockHolder(const struct stat& file) {
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131090 0 EOF"; waiters have "->" as kind.
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        if (kind != "FLOCK" || where != device || pid.empty() || pid[0] == '-' || pid == "0") {
            continue;
        }
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        return name.empty() ? "process " + pid : name + " (process " + pid + ")";
    }
    return "another program";
}

// An advisory lock (flock) on the regular file at path (links already followed), held while
// the object lives. Where there is no such file, or its file system has no locks, nothing is
// locked and the operation itself reports what is wrong with the path.
class FileLock {
  public:
    explicit FileLock(const std::string& path) {
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        for (;;) {
            struct stat named {};
            if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
                return;
            }
            int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            }
            Fd file(fd);
            struct stat held {};
            if (fd < 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
                return;
            }
            while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int err = errno;
                if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP) {
                    return;
                }
                if (err != EWOULDBLOCK && err != EINTR) {
                    Fail(err, path);
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    throw SettingsFileError(SettingsFileError::FileLocked,
                                            "held by " + LockHolder(held) + " for more than " +
                                                std::to_string(kLockWait.count()) + " s");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // A save that renamed a new file over the path while this one waited has replaced
            // the file locked here: the new one is locked instead.
            struct stat now {};
            if (::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
                now.st_ino == held.st_ino) {
                m_fd = file.release();
                return;
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::close(m_fd); // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int m_fd = -1;
};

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

// A new name in a folder lasts a power loss only once the folder itself is on disk.
void SyncFolder(const std::string& folder, const std::string& path) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == EACCES) {
            return; // a folder the user may write but not read cannot be synced
        }
        Fail(errno, path);
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        Fail(errno, path);
    }
}

constexpr char kTemporaryPrefix[] = ".ebikeset-";

// A name mkstemp made from the prefix: six letters or digits after it.
bool IsOwnTemporaryName(std::string_view name) {
    const std::string_view prefix(kTemporaryPrefix);
    return name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes what saves killed part-way left in the folder: only the tool's own temporary names,
// only regular files of this user, only those untouched for an hour (a save running now is
// younger than that).
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::time_t cutoff = std::time(nullptr) - 3600;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (IsOwnTemporaryName(entry->d_name) &&
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < cutoff) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// A new file beside the target, complete on disk, then renamed over it. `old` describes the
// file being replaced, whose mode and owner the new one keeps.
void ReplaceAtomically(const std::string& target, const SettingsImage& image,
                       const struct stat* old) {
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder);
    // A short name: the target's own name may already be as long as the system allows.
    std::string temp = (fs::path(folder) / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        Fail(errno, target);
    }
    try {
        mode_t mode = 0;
        if (old != nullptr) {
            // Owner first: changing it may clear mode bits. Only the superuser can give a file
            // away, so only it gets here with another owner; a group is kept where the system
            // allows it.
            if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
                ::fchown(fd.get(), old->st_uid, old->st_gid) != 0 && old->st_uid != ::geteuid()) {
                Fail(errno, target);
            }
            mode = old->st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd.get(), mode) != 0) {
            Fail(errno, target);
        }
        WriteAll(fd.get(), image, target);
        if (::fsync(fd.get()) != 0) {
            Fail(errno, target);
        }
        if (fd.close() != 0) {
            Fail(errno, target);
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            Fail(errno, target);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(folder, target);
}

// The save of SaveSettingsFile, the file already locked; target is path with its links
// followed.
void SaveLocked(const std::string& path, const std::string& target, const SettingsImage& image) {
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
        Fail(EISDIR, path);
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

} // namespace

SettingsFileError SettingsFileError::fromErrno(int err, const std::string& path) {
    const Cause cause = CauseOfErrno(err, path);
    return {cause, err, cause == SystemError ? SystemWords(err) : messageFor(cause)};
}

void LoadSettingsFd(int fd, SettingsImage& image, Extent extent) {
    // One byte beyond the image tells a longer file.
    std::array<std::uint8_t, kImageSize + 1> bytes{};
    const std::size_t wanted = extent == Extent::Exact ? bytes.size() : kImageSize;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::read(fd, bytes.data() + done, wanted - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno, {});
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done < kImageSize) {
        throw SettingsFileError::shortFile(done);
    }
    if (done > kImageSize) {
        struct stat st {};
        const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        throw SettingsFileError::longFile(sized ? static_cast<std::size_t>(st.st_size) : 0);
    }
    std::copy_n(bytes.begin(), kImageSize, image.bytes.begin());
}

void LoadSettingsFile(const std::string& path, SettingsImage& image, Extent extent) {
    Fd fd(OpenNonBlocking(path, O_RDONLY));
    if (fd.get() < 0) {
        Fail(errno, path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        Fail(errno, path);
    }
    if (S_ISDIR(st.st_mode)) {
        Fail(EISDIR, path);
    }
    if (!S_ISREG(st.st_mode)) {
        throw SettingsFileError(SettingsFileError::NotRegularFile);
    }
    LoadSettingsFd(fd.get(), image, extent);
}

void SaveSettingsFile(const std::string& path, const SettingsImage& image) {
    const std::string target = FollowLinks(path);
    const FileLock lock(target);
    SaveLocked(path, target, image);
}

void UpdateSettingsFile(const std::string& path,
                        const std::function<SettingsImage(const SettingsImage&)>& change) {
    const std::string target = FollowLinks(path);
    const FileLock lock(target);
    SettingsImage image;
    LoadSettingsFile(path, image, Extent::Exact);
    const SettingsImage changed = change(image);
    if (changed != image) {
        SaveLocked(path, target, changed);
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
            throw SettingsFileError::fromErrno(errno, path).naming(path);
        }
        try {
            WriteAll(fd.get(), image, path);
            if (::fsync(fd.get()) != 0 || fd.close() != 0) {
                Fail(errno, path);
            }
        } catch (const SettingsFileError& error) {
            ::unlink(path.c_str());
            throw error.naming(path);
        }
        try {
            SyncFolder(folder, path);
        } catch (const SettingsFileError& error) {
            throw error.naming(path); // the copy is complete; its name may not last a power loss
        }
        return path;
    }
    throw SettingsFileError::fromErrno(EEXIST, first).naming(first);
}

} // namespace settings
