#pragma once
#include "settings/settings_image.h"

#include <QStringList>

namespace cli {

// The image with the fields named in "FIELD=VALUE" assignments changed as the window's fields
// take them: the names of show --json, levels as levelSpeedLimit[3], the speed limit in whole
// km/h or "no limit", the wheel size as its text (a listed size pulls the circumference into
// its range), units as show prints them optional. Throws Failure (ExitUsage) naming the first
// assignment refused: an unknown or shown-only field, or a value the window would not take.
settings::SettingsImage ApplyAssignments(const settings::SettingsImage& image,
                                         const QStringList& assignments);

// The fields set takes, each with its unit and range, for its help.
QString SettableFieldsHelp();

} // namespace cli
