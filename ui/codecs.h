#pragma once
#include "settings/fields.h"
#include "settings/settings_image.h"

#include <array>
#include <vector>

class QWidget;

class TForm1;
class TSpinEdit;
namespace Ui {
class TForm1;
}

// Moves values between the blocks of the settings image and the window's fields. The arithmetic
// lives in settings/fields.h; these only bind it to the widgets.

void ShowHardwareVersion(TForm1& form, const settings::SettingsImage& image);
void ShowSoftwareVersion(TForm1& form, const settings::SettingsImage& image);
void ShowModelName(TForm1& form, const settings::SettingsImage& image);
void ShowSerialNumber(TForm1& form, const settings::SettingsImage& image);
void ShowSpeedWheel(TForm1& form, const settings::SettingsImage& image);
void ShowStartupAngle(TForm1& form, const settings::SettingsImage& image);
void ShowAssistBlock(TForm1& form, const settings::SettingsImage& image);
void ShowSystemBlock(TForm1& form, const settings::SettingsImage& image);

// The show operation of one parameter block.
void ShowBlock(TForm1& form, const settings::SettingsImage& image, const settings::Block& block);
// All eight, in the order a file load shows them.
void ShowAllBlocks(TForm1& form, const settings::SettingsImage& image);

// Throws settings::WheelSizeError when the wheel-size text is not a number; the speed limit is
// then already stored and the rest of the block is unchanged.
void CollectSpeedWheel(TForm1& form, settings::SettingsImage& image);
void CollectStartupAngle(TForm1& form, settings::SettingsImage& image);
void CollectAssistBlock(TForm1& form, settings::SettingsImage& image);
void CollectSystemBlock(TForm1& form, settings::SettingsImage& image);

// The values Write All collects from the window's fields.
const std::vector<settings::FieldValue>& EditableValues();
// The field of the window that shows a value of EditableValues().
QWidget* FieldWidget(TForm1& form, const settings::FieldValue& value);

// What Write All would make of the image from the fields as they stand, without touching the
// window; with `ordered`, after the level passes Write All runs first. A wheel-size text that
// is no number leaves the stored size, and sets *wheelSizeUnreadable when given.
settings::SettingsImage PreviewWrite(TForm1& form, const settings::SettingsImage& image,
                                     bool ordered, bool* wheelSizeUnreadable = nullptr);

// Level fields by level 1..9 (index 0..8), whatever row of the window shows them.
std::array<TSpinEdit*, 9> AccelerationFields(Ui::TForm1& ui);
std::array<TSpinEdit*, 9> CurrentLevelFields(Ui::TForm1& ui);
std::array<TSpinEdit*, 9> SpeedLevelFields(Ui::TForm1& ui);
