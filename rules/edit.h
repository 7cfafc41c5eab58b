#pragma once
#include "rules/input_error.h"
#include "settings/settings_image.h"

#include <QStringList>
#include <cstdint>
#include <optional>

namespace rules {

// Whether a wheel size outside the wheel-size list may be set: only when the user forces it, as
// a wrong size makes the bike's speed reading and so its speed limit wrong.
enum class WheelSizes : std::uint8_t { Listed, Any };
constexpr WheelSizes WheelSizesAllowed(bool forced) {
    return forced ? WheelSizes::Any : WheelSizes::Listed;
}

// The size the wheel-size code holds at most: 12 bits of whole inches.
constexpr double kLargestWheelSize = 4096;

struct Edited {
    settings::SettingsImage image;
    std::optional<InputError> error; // the first assignment refused; the image is then unusable
};

// The image with the fields named in "FIELD=VALUE" assignments changed as the window's fields
// take them: the names of show --json, levels as levelSpeedLimit[3], the speed limit in whole
// km/h or "no limit", the wheel size as its text (a listed size pulls the circumference into
// its range, as the window's list keeps it), units as show prints them optional. Refused: an
// unknown or shown-only field, a value the window would not take, or a size outside the list
// unless sizes are Any.
Edited ApplyAssignments(const settings::SettingsImage& image, const QStringList& assignments,
                        WheelSizes sizes = WheelSizes::Listed);

} // namespace rules
