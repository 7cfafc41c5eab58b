#pragma once
#include "cli/connection.h"
#include "settings/settings_image.h"

#include <QStringList>

namespace cli {

// Whether a wheel size outside the wheel-size list may be set: only when the user forces it, as
// a wrong size makes the bike's speed reading and so its speed limit wrong.
enum class WheelSizes : std::uint8_t { Listed, Any };
constexpr WheelSizes WheelSizesAllowed(bool forced) {
    return forced ? WheelSizes::Any : WheelSizes::Listed;
}

// The refusal of a wheel size outside the list, which forcing would take.
class UnlistedWheelSize : public Failure {
  public:
    using Failure::Failure;
};

// The image with the fields named in "FIELD=VALUE" assignments changed as the window's fields
// take them: the names of show --json, levels as levelSpeedLimit[3], the speed limit in whole
// km/h or "no limit", the wheel size as its text (a listed size pulls the circumference into
// its range, as the window's list keeps it), units as show prints them optional. Throws Failure
// (ExitUsage) naming the first assignment refused: an unknown or shown-only field, a value the
// window would not take, or (UnlistedWheelSize) a size outside the list unless sizes are Any.
settings::SettingsImage ApplyAssignments(const settings::SettingsImage& image,
                                         const QStringList& assignments,
                                         WheelSizes sizes = WheelSizes::Listed);

// The fields set takes, each with its unit and range, for its help.
QString SettableFieldsHelp();

} // namespace cli
