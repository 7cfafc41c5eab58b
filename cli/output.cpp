#include "cli/output.h"

#include "cli/connection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace cli {

namespace {

int g_error = 0; // the first failure's error number
bool g_reported = false;
bool g_wrote = false;

void Keep(int err) {
    if (g_error == 0) {
        g_error = err != 0 ? err : EIO;
    }
}

} // namespace

void WriteOut(std::string_view bytes) {
    g_wrote = g_wrote || !bytes.empty();
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        Keep(errno);
    }
}

void FlushOut() {
    if (std::fflush(stdout) != 0) {
        Keep(errno);
    }
    if (g_error != 0 && !g_reported) {
        g_reported = true;
        throw Failure(ExitUsage, QStringLiteral("cannot write standard output: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(g_error))));
    }
}

void CloseOut() {
    FlushOut();
    // Called directly rather than through fclose, so the descriptor's own error is seen.
    if (::close(STDOUT_FILENO) != 0 && (errno != EBADF || g_wrote)) {
        Keep(errno);
        FlushOut();
    }
}

} // namespace cli
