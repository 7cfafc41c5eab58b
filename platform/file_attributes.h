#pragma once
#include <QString>

namespace platform {

// True when the file exists and nobody has write permission on it. Checked from the mode bits
// themselves, because the superuser can write whatever they say.
bool IsReadOnly(const QString& path);

// True when the file carries the hidden attribute.
bool IsHidden(const QString& path);

// Adds the hidden attribute, keeping the other attributes. A missing file is left alone (never
// created) and failures are ignored. Where the file system has no such attribute it is kept as
// the extended attribute user.DOSATTRIB holding a hex text such as "0x2".
void MarkHidden(const QString& path);

} // namespace platform
