#include "platform/widgets/font_hinting.h"

// Windows hints as its own text settings say, which Qt follows.
std::optional<bool> platform::ConfiguredHinting(const QString&, double) {
    return std::nullopt;
}
