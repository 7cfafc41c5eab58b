#pragma once
#include "settings/settings_image.h"

#include <QDate>
#include <QString>

namespace rules {

// The name Save to file proposes: "<model>_<serial>_<YYYYMMDD>.can" from the controller's model
// name and serial number in the image, every character outside A-Z a-z 0-9 . _ - made "_"; a
// text the image does not hold (the blank start) is left out with its "_".
QString ProposedFileName(const settings::SettingsImage& image, const QDate& date);

} // namespace rules
