#include "platform/serial_port.h"

#include <windows.h>

namespace platform {

bool DeviceLost(const QString& /*name*/, NativeHandle handle) {
    // A removed USB adapter leaves the handle open but every call on it fails with one of these.
    DWORD errors = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::ClearCommError(handle, &errors, nullptr)) {
        return false;
    }
    switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_GEN_FAILURE:
        return true;
    default:
        return false;
    }
}

} // namespace platform
