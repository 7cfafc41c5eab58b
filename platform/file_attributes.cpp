#include "platform/file_attributes.h"

#include <QFileInfo>

namespace platform {

bool IsReadOnly(const QString& path) {
    const QFileInfo info(path);
    // The User bits say what this process may do, which for the superuser is anything.
    constexpr auto kAnyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && !(info.permissions() & kAnyWrite);
}

} // namespace platform
