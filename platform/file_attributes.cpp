#include "platform/file_attributes.h"

#include <QFileInfo>

namespace platform {

bool IsReadOnly(const QString& path) {
    const QFileInfo info(path);
    // The User bits say what this process may do, which for the superuser is anything.
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && !(info.permissions() & anyWrite);
}

} // namespace platform
