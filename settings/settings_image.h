#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

inline constexpr std::size_t kImageSize = 465;

// All settings of one controller, in the byte layout the controller and the .can file use.
struct SettingsImage {
    std::array<std::uint8_t, kImageSize> bytes{};
    bool operator==(const SettingsImage&) const = default;
};

// One parameter block: `capacity` data bytes at `offset`, then one length byte.
struct Block {
    std::string_view name;
    std::uint16_t objectId;
    std::size_t offset;
    std::size_t capacity;
    constexpr std::size_t lengthAt() const { return offset + capacity; }
    constexpr std::size_t end() const { return lengthAt() + 1; }
    constexpr std::uint8_t objectHigh() const { return static_cast<std::uint8_t>(objectId >> 8); }
    constexpr std::uint8_t objectLow() const { return static_cast<std::uint8_t>(objectId); }
};

inline constexpr Block hardwareVersion{"hardwareVersion", 0x6000, 0, 64};
inline constexpr Block softwareVersion{"softwareVersion", 0x6001, 65, 64};
inline constexpr Block modelName{"modelName", 0x6002, 130, 64};
inline constexpr Block serialNumber{"serialNumber", 0x6003, 195, 64};
inline constexpr Block startupAngleBlock{"startupAngleBlock", 0x62D9, 260, 2};
inline constexpr Block speedWheelBlock{"speedWheelBlock", 0x3203, 263, 6};
inline constexpr Block assistBlock{"assistBlock", 0x6010, 270, 64};
inline constexpr Block systemBlock{"systemBlock", 0x6011, 335, 64};

// 65 bytes only the file operations read and write.
inline constexpr std::size_t kSpareBlockOffset = 400;
inline constexpr std::size_t kSpareBlockSize = 65;

// The eight parameter objects in the order a file load shows them.
inline constexpr std::array<Block, 8> ParameterBlocks{
    hardwareVersion, softwareVersion,   modelName,   serialNumber,
    speedWheelBlock, startupAngleBlock, assistBlock, systemBlock};

// The four blocks Write All sends, in sending order.
inline constexpr std::array<Block, 4> WritableBlocks{speedWheelBlock, startupAngleBlock,
                                                     assistBlock, systemBlock};

static_assert(systemBlock.end() == kSpareBlockOffset);
static_assert(kSpareBlockOffset + kSpareBlockSize == kImageSize);
static_assert(startupAngleBlock.end() == speedWheelBlock.offset);
static_assert(serialNumber.end() == startupAngleBlock.offset);

// Position of a parameter object's block in ParameterBlocks, or -1 for any other id.
constexpr int BlockIndexForObject(std::uint16_t objectId) {
    for (std::size_t i = 0; i < ParameterBlocks.size(); ++i) {
        if (ParameterBlocks[i].objectId == objectId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The block of a parameter object, or nullptr for any other id.
inline const Block* BlockForObject(std::uint16_t objectId) {
    const int index = BlockIndexForObject(objectId);
    return index < 0 ? nullptr : &ParameterBlocks[static_cast<std::size_t>(index)];
}

constexpr bool IsWritableObject(std::uint16_t objectId) {
    for (const Block& block : WritableBlocks) {
        if (block.objectId == objectId) {
            return true;
        }
    }
    return false;
}

constexpr bool IsTextBlock(const Block& block) {
    return block.objectId >= 0x6000 && block.objectId <= 0x6003;
}

// The text of a text block: its first `length` bytes, at most the 64 of the block, up to the
// first zero byte; one character per byte (Latin-1).
std::string BlockText(const SettingsImage& image, const Block& block);

// base with the bytes of the writable blocks taken from written: what a controller holding base
// holds after written was written to it.
SettingsImage WithWrittenBlocks(const SettingsImage& base, const SettingsImage& written);

// How messages name a block: "speedWheelBlock (0x3203)".
std::string BlockLabel(const Block& block);

} // namespace settings
