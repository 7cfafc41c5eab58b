#include "platform/file_attributes.h"

#include <windows.h>

namespace platform {

bool IsHidden(const QString& path) {
    const DWORD attrs = ::GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.utf16()));
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_HIDDEN);
}

void MarkHidden(const QString& path) {
    const auto name = reinterpret_cast<LPCWSTR>(path.utf16());
    // A failed query gives all bits set, so a missing file counts as hidden and is not created.
    const DWORD attrs = ::GetFileAttributesW(name);
    if ((attrs & 0xFFFF) & FILE_ATTRIBUTE_HIDDEN) {
        return;
    }
    ::SetFileAttributesW(name, (attrs | FILE_ATTRIBUTE_HIDDEN) & 0xFFFF);
}

} // namespace platform
