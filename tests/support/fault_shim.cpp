// A library preloaded into a program under test (LD_PRELOAD) that makes one call of the system
// fail, so a test can see what the program reports then. Chosen by the environment:
//   FAULT_CALL   fsync, close, fchmod or write
//   FAULT_ON     file (the descriptor of a regular file), folder, name:NAME (a file whose path
//                ends in /NAME), or a descriptor number; unset: every call
//   FAULT_ERRNO  the error number, EIO when unset
//   FAULT_AFTER  how many chosen calls succeed before the first fails, 0 when unset
//   FAULT_SHORT  write: the first failing call writes this many bytes and returns their
//                number (a disk filling in the middle of a line); the calls after it fail
// A close that fails still closes the descriptor, as the system's does.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <class Function> Function* Next(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool Chosen(const char* call, int fd) {
    const char* wanted = std::getenv("FAULT_CALL");
    if (wanted == nullptr || std::strcmp(wanted, call) != 0) {
        return false;
    }
    const char* on = std::getenv("FAULT_ON");
    if (on == nullptr || *on == '\0') {
        return true;
    }
    struct stat st {};
    if (std::strcmp(on, "file") == 0) {
        return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    }
    if (std::strcmp(on, "folder") == 0) {
        return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (std::strncmp(on, "name:", 5) == 0) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        const std::size_t length = std::strlen(on + 5);
        return n > ssize_t(length) && target[n - ssize_t(length) - 1] == '/' &&
               std::memcmp(target + n - ssize_t(length), on + 5, length) == 0;
    }
    return std::atoi(on) == fd;
}

// Counts the chosen calls: true once FAULT_AFTER of them have passed.
bool Due() {
    static int passed = 0;
    const char* after = std::getenv("FAULT_AFTER");
    if (after != nullptr && passed < std::atoi(after)) {
        ++passed;
        return false;
    }
    return true;
}

int Fault() {
    const char* number = std::getenv("FAULT_ERRNO");
    errno = number != nullptr ? std::atoi(number) : EIO;
    return -1;
}

} // namespace

extern "C" {

int fsync(int fd) {
    return Chosen("fsync", fd) && Due() ? Fault() : Next<int(int)>("fsync")(fd);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    const auto next = Next<ssize_t(int, const void*, size_t)>("write");
    if (!Chosen("write", fd) || !Due()) {
        return next(fd, buffer, count);
    }
    static bool cut = false;
    const char* shortBy = std::getenv("FAULT_SHORT");
    if (shortBy != nullptr && !cut) {
        cut = true;
        return next(fd, buffer, std::min(count, std::size_t(std::atoi(shortBy))));
    }
    return Fault();
}

int fchmod(int fd, mode_t mode) {
    return Chosen("fchmod", fd) && Due() ? Fault() : Next<int(int, mode_t)>("fchmod")(fd, mode);
}

int close(int fd) {
    const bool fail = Chosen("close", fd) && Due();
    const int result = Next<int(int)>("close")(fd);
    return fail ? Fault() : result;
}

} // extern "C"
