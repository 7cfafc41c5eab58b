#pragma once
#include "settings/fields.h"
#include "settings/settings_image.h"

#include <array>
#include <vector>

class QWidget;
class TSpinEdit;

namespace ui {

// Moves values between the blocks of the settings image and the window's fields. Each field is
// found in `form` by the designer name its row gives; the arithmetic lives in settings/.

// The widget that shows one value (a level's own field for level arrays).
QWidget* FieldWidget(const QWidget& form, const settings::FieldValue& value);
// The nine fields of a level column, level 1 first.
std::array<TSpinEdit*, 9> LevelFields(const QWidget& form, const settings::Field& column);

// The show operation of one parameter block.
void ShowBlock(QWidget& form, const settings::SettingsImage& image, const settings::Block& block);
// All eight, in the order a file load shows them.
void ShowAllBlocks(QWidget& form, const settings::SettingsImage& image);
void ShowSpeedWheel(QWidget& form, const settings::SettingsImage& image);

// Throws settings::WheelSizeError when the wheel-size text is not a number; the speed limit is
// then already stored and the rest of the block is unchanged.
void CollectSpeedWheel(QWidget& form, settings::SettingsImage& image);
void CollectStartupAngle(QWidget& form, settings::SettingsImage& image);
void CollectAssistBlock(QWidget& form, settings::SettingsImage& image);
void CollectSystemBlock(QWidget& form, settings::SettingsImage& image);

// The values Write All collects from the window's fields.
const std::vector<settings::FieldValue>& WrittenValues();

// Every field Write All sends shows what it sends: a number typed beyond the field's limits is
// brought into them (a field left empty keeps its text; reading it gives its minimum).
void BringIntoRange(QWidget& form);

// What Write All would make of the image from the fields as they stand, without touching the
// window; with `ordered`, after the level passes Write All runs first. A wheel-size text that
// is no number leaves the stored size, and sets *wheelSizeUnreadable when given.
settings::SettingsImage PreviewWrite(QWidget& form, const settings::SettingsImage& image,
                                     bool ordered, bool* wheelSizeUnreadable = nullptr);

// Gives the circumference field the limits of a wheel-size row and pulls its value inside
// them; a row outside the table changes nothing.
void ApplyWheelLimits(QWidget& form, int row);

// The window's fields take their rows' ranges.
void ApplyFieldRanges(QWidget& form);

} // namespace ui
