#include "platform/serial_port.h"

#include <QFile>
#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace platform {

bool DeviceLost(const QString& name, NativeHandle handle) {
    // Qt takes a bare name as a device under /dev.
    const QString path = name.startsWith(u'/') ? name : QStringLiteral("/dev/") + name;
    if (::access(QFile::encodeName(path).constData(), F_OK) != 0 && errno == ENOENT) {
        return true;
    }
    termios settings{};
    return handle >= 0 && ::tcgetattr(handle, &settings) != 0 && errno == EIO;
}

} // namespace platform
