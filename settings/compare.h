#pragma once
// Two images side by side: which settings differ, each value in the form and unit a person
// reads ("25.00 km/h", "90 degrees", "Middle (1)"). The command-line tool and the window both
// show differences through this.
#include "settings/fields.h"
#include "settings/settings_image.h"

#include <string>
#include <vector>

namespace settings {

// One value as a person reads it, with its unit.
std::string FieldValueText(const SettingsImage& image, const FieldValue& value);

struct Difference {
    std::string name;    // "modelName", "speedLimit", "wheelSize", "levelSpeedLimit[3]"
    std::string oldText; // as FieldValueText gives it; a text block's bytes (Latin-1)
    std::string newText;
    const Block* textBlock = nullptr; // the text block that differs, or
    FieldValue value{};               // the numeric value that differs,
    std::uint16_t oldNumber = 0;      // as stored
    std::uint16_t newNumber = 0;
};

struct ImageDifference {
    std::vector<Difference> values;
    std::vector<std::size_t> carriedOffsets; // differing bytes that no listed value explains
    bool equal() const { return values.empty() && carriedOffsets.empty(); }
};

ImageDifference CompareImages(const SettingsImage& oldImage, const SettingsImage& newImage);

// The four texts of the controller, in the order a listing shows them.
inline constexpr std::array<const Block*, 4> TextBlocks{&hardwareVersion, &softwareVersion,
                                                        &modelName, &serialNumber};

} // namespace settings
