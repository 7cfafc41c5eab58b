/*
 * Cuts text out of a settings image, merges the writable blocks of two images and formats block
 * names for messages.
 */
#include "settings/settings_image.h"

#include <algorithm>
#include <cstdio>

namespace settings {

std::string BlockText(const SettingsImage& image, const Block& block) {
    // A length byte beyond the block is cut to the capacity: 255 in a 64-byte block gives 64.
    const std::size_t length = std::min<std::size_t>(image.bytes[block.lengthAt()], block.capacity);
    const auto* begin = image.bytes.data() + block.offset;
    const auto* end = std::find(begin, begin + length, std::uint8_t{0});
    return std::string(begin, end);
}

SettingsImage WithWrittenBlocks(const SettingsImage& base, const SettingsImage& written) {
    SettingsImage result = base;
    for (const Block& block : WritableBlocks) {
        // The length byte after the data stays base's.
        std::copy_n(written.bytes.begin() + block.offset, block.capacity,
                    result.bytes.begin() + block.offset);
    }
    return result;
}

std::string BlockLabel(const Block& block) {
    char id[8];
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(block.objectId));
    return std::string(block.name) + " (0x" + id + ")";
}

} // namespace settings
