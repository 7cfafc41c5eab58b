/*
 * Creates a pseudo-terminal pair, sets both ends up for use and hands out the master with the
 * slave's path; a failing step turns into an exception that carries the errno text.
 */
#include "sim/pty.h"

#include "link/frame.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// The termios speed of the debugger's line rate.
constexpr speed_t kSpeed = B115200;
static_assert(proto::lineRate == 115200, "kSpeed follows the line rate");

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

bool AddFlag(int fd, int getCmd, int setCmd, int flag) {
    const int flags = fcntl(fd, getCmd);
    return flags >= 0 && fcntl(fd, setCmd, flags | flag) == 0;
}

} // namespace

Pty OpenPty() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        Fail("openpty");
    }
    termios tio{};
    // The chain stops at the first failing call, so errno still belongs to that call. cfmakeraw
    // returns nothing, hence the comma expression.
    const bool ok = tcgetattr(slave, &tio) == 0 && (cfmakeraw(&tio), true) &&
                    cfsetispeed(&tio, kSpeed) == 0 && cfsetospeed(&tio, kSpeed) == 0 &&
                    tcsetattr(slave, TCSANOW, &tio) == 0 &&
                    AddFlag(master, F_GETFL, F_SETFL, O_NONBLOCK) &&
                    AddFlag(master, F_GETFD, F_SETFD, FD_CLOEXEC);
    // close may overwrite errno, so the value is kept for the message Fail builds.
    const int savedErrno = errno;
    close(slave);
    if (!ok) {
        close(master);
        errno = savedErrno;
        Fail("pty set-up");
    }
    return Pty{master, name};
}

} // namespace sim
