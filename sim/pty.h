#pragma once
#include <string>

namespace sim {

// A pseudo-terminal pair: the simulator serves `master`, the tool opens `slavePath`.
struct Pty {
    int master = -1;
    std::string slavePath;
};

// Opens a pair with the slave in raw mode (bytes pass unchanged in both directions), the master
// non-blocking and both close-on-exec. The slave descriptor is closed again: whoever opens
// `slavePath` is the peer. Throws std::runtime_error on failure.
Pty OpenPty();

} // namespace sim
