#pragma once
// The rules of editing on the command line: their refusals in English, and set's help.
#include "cli/connection.h"
#include "rules/edit.h"
#include "settings/settings_image.h"

#include <QStringList>

namespace cli {

using rules::WheelSizes;
using rules::WheelSizesAllowed;

// What is wrong, in English for a terminal: "SUBJECT: why", every text of the input escaped.
QString InputErrorText(const rules::InputError& error);
// Failure (ExitUsage) with that text.
[[noreturn]] void Refuse(const rules::InputError& error);

// The image with the assignments set (rules::ApplyAssignments); Refuse for the first refused.
settings::SettingsImage Assign(const settings::SettingsImage& image, const QStringList& assignments,
                               WheelSizes sizes = WheelSizes::Listed);

// The fields set takes, each with its unit and range, for its help.
QString SettableFieldsHelp();

} // namespace cli
