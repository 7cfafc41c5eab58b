#pragma once
// The settings sheet a customer keeps: the controller's texts and every setting as caption,
// value and unit. The window's PDF and the command-line tool's CSV and HTML are made from it.
#include "settings/fields.h"
#include "settings/settings_image.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

struct SheetRow {
    std::string_view caption; // English, as the window's label shows it
    int number = 0;           // the level or ordinal after the caption; 0 for none
    std::string value;        // a controller text as its bytes (Latin-1); the rest is ASCII
    std::string unit;         // empty for none
    std::string_view label;   // designer name of the caption's label in the window
    FieldValue field{};       // the numeric value of the row; no field for a controller text
};

struct Sheet {
    std::array<SheetRow, 4> controller; // model, serial number, hardware and software version
    std::vector<SheetRow> settings;     // every value, NumericFields order, levels one by one
};

Sheet MakeSheet(const SettingsImage& image);

// "Speed Limit(%) 3": the caption, and the number when there is one.
std::string SheetCaption(const SheetRow& row);

} // namespace settings
