#pragma once
// Standard output, checked up to its close: a full disk, a closed pipe's descriptor or a late
// error of the file system ends the command with the system's reason and exit code 2.
#include <QByteArray>
#include <string_view>

namespace cli {

void WriteOut(std::string_view bytes);
inline void WriteOut(const QByteArray& bytes) {
    WriteOut(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}
// Pushes what is buffered to standard output; throws Failure (ExitUsage) naming the system's
// reason when this or an earlier write failed (once: the failure is reported once).
void FlushOut();
// Flushes and closes standard output, throwing as FlushOut does. A program started with standard
// output closed that wrote nothing has nothing to report.
void CloseOut();

} // namespace cli
