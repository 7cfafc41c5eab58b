/*
 * Turns stored values into readable text and lists what differs between two images. CompareImages
 * goes through the text blocks, then the numeric fields, and marks the bytes that each reported
 * difference covers. A last pass over the raw bytes collects differences left unmarked, so an
 * unequal byte is reported one way or another.
 */
#include "settings/compare.h"

#include <algorithm>
#include <array>

namespace settings {

namespace {

// The stored number is in hundredths: 2505 gives "25.05" and 2500 gives "25.00", the extra zero
// being added below ten.
std::string SpeedLimitText(std::uint16_t stored) {
    if (stored == kNoSpeedLimit) {
        return std::string(kNoSpeedLimitText);
    }
    const unsigned hundredths = stored % 100;
    return std::to_string(stored / 100) + (hundredths < 10 ? ".0" : ".") +
           std::to_string(hundredths) + " " + std::string(speedLimit.unit);
}

std::string WheelText(std::uint16_t code) {
    const std::string text = WheelSizeText(code);
    return IsListedWheelSize(code) ? text : text + " (not in the list)";
}

} // namespace

std::string FieldValueText(const SettingsImage& image, const FieldValue& v) {
    const Field& field = *v.field;
    const std::uint16_t value = Get(image, field, v.index);
    switch (field.format) {
    case Format::SpeedLimit:
        return SpeedLimitText(value);
    case Format::WheelSize:
        return WheelText(value);
    case Format::Ratio:
        return ReductionRatioText(value, '.');
    case Format::Code:
        return std::string(CodeText(field, value)) + " (" + std::to_string(value) + ")";
    case Format::Number:
        break;
    }
    if (field.unit.empty()) {
        return std::to_string(value);
    }
    return std::to_string(value) + " " + std::string(field.unit);
}

ImageDifference CompareImages(const SettingsImage& oldImage, const SettingsImage& newImage) {
    ImageDifference diff;
    std::array<bool, kImageSize> explained{};
    const auto explain = [&](std::size_t from, std::size_t count) {
        std::fill_n(explained.begin() + static_cast<std::ptrdiff_t>(from), count, true);
    };
    for (const Block* block : TextBlocks) {
        const std::string before = BlockText(oldImage, *block);
        const std::string after = BlockText(newImage, *block);
        // A block is marked only when its text differs. If the texts are equal but bytes behind
        // them are not, those bytes end up among the carried offsets.
        if (before != after) {
            diff.values.push_back({std::string(block->name), before, after, block, {}});
            // One byte more than the capacity is marked, so a change there is not listed a second
            // time.
            explain(block->offset, block->capacity + 1);
        }
    }
    for (const FieldValue& v : DifferingValues(oldImage, newImage)) {
        diff.values.push_back({FieldValueName(v), FieldValueText(oldImage, v),
                               FieldValueText(newImage, v), nullptr, v,
                               Get(oldImage, *v.field, v.index), Get(newImage, *v.field, v.index)});
        // Marks the full width of the value, as a two-byte number may differ in just one of its
        // bytes.
        explain(ImageOffset(*v.field, v.index), v.field->width);
    }
    for (std::size_t at = 0; at < kImageSize; ++at) {
        if (oldImage.bytes[at] != newImage.bytes[at] && !explained[at]) {
            diff.carriedOffsets.push_back(at);
        }
    }
    return diff;
}

} // namespace settings
