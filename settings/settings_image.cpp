#include "settings/settings_image.h"

#include <algorithm>

namespace settings {

std::string BlockText(const SettingsImage& image, const Block& block) {
    const std::size_t length = std::min<std::size_t>(image.bytes[block.lengthAt()], block.capacity);
    const auto* begin = image.bytes.data() + block.offset;
    const auto* end = std::find(begin, begin + length, std::uint8_t{0});
    return std::string(begin, end);
}

} // namespace settings
