#pragma once
#include "settings/settings_image.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Window ranges; equal limits mean none.
struct Range {
    int minimum;
    int maximum;
};

// How a value reads: as a number with its unit, or as the window shows it.
enum class Format : std::uint8_t {
    Number,
    SpeedLimit, // hundredths of km/h, or no limit
    WheelSize,  // 16 x whole inches + tenths
    Ratio,      // x 100, shown with two decimals
    Code,       // a code with a name
};

// Everything known of one numeric setting, in one place: `count` values of `width` bytes each,
// little-endian, from block byte `offset`; how a person reads, edits and finds it. The window, the
// guide, the command-line tool and compare are made from these rows.
struct Field {
    std::string_view name; // the command-line and JSON name
    const Block* block;    // the block it is read and written in
    std::size_t offset;
    std::size_t width;
    std::size_t count = 1;
    Format format = Format::Number;
    std::string_view unit = {};
    Range range = {0, 0};                       // the window's range of a value Write All sends
    bool editable = false;                      // the user changes it; shown-only otherwise
    std::string_view caption = {};              // English caption in the window
    std::string_view meaning = {};              // the guide's text
    std::string_view values = {};               // the guide's word on the values, beyond the range
    std::array<std::string_view, 3> codes = {}; // names of the codes 0, 1, 2
    int ordinal = 0; // its number among fields that share one caption (the ramp curves)
    // Designer names in the window: the caption's label, then the field of each level.
    std::string_view label = {};
    std::array<std::string_view, 9> widgets = {};
};

inline constexpr std::string_view kLevelRaisedDownward =
    "Write All raises a level below the one beneath it, level 9 first";

inline constexpr Field speedLimit{.name = "speedLimit",
                                  .block = &speedWheelBlock,
                                  .offset = 0,
                                  .width = 2,
                                  .format = Format::SpeedLimit,
                                  .unit = "km/h",
                                  .range = {0, 199},
                                  .editable = true,
                                  .caption = "Speed limit(km/h)",
                                  .meaning = "Speed above which the motor stops assisting",
                                  .values = "shows its largest value when there is no speed limit",
                                  .label = "Label100",
                                  .widgets = {"speedlimit"}};
inline constexpr Field wheelSizeCode{
    .name = "wheelSizeCode",
    .block = &speedWheelBlock,
    .offset = 2,
    .width = 2,
    .format = Format::WheelSize,
    .unit = "inch (400 to 700: millimetre sizes)",
    .editable = true,
    .caption = "Wheel diameter(inch)",
    .meaning = "Wheel size the speed is worked out from",
    .values = "the 26 sizes of the list; a size the controller holds that is not in the list is "
              "shown as it is and written back unchanged unless you change it",
    .label = "Label101",
    .widgets = {"rimzise_inch"}};
inline constexpr Field circumference{.name = "circumference",
                                     .block = &speedWheelBlock,
                                     .offset = 4,
                                     .width = 2,
                                     .unit = "mm",
                                     .range = {0, 0xFFFF},
                                     .editable = true,
                                     .caption = "Circumference(mm)",
                                     .meaning = "Rolling circumference of the wheel",
                                     .values = "the range of the chosen wheel size",
                                     .label = "Label103",
                                     .widgets = {"rimzise_mm"}};
inline constexpr Field startupAngle{.name = "startupAngle",
                                    .block = &startupAngleBlock,
                                    .offset = 0,
                                    .width = 2,
                                    .unit = "degrees",
                                    .range = {60, 180},
                                    .editable = true,
                                    .caption = "Startup Angle(60-180 Degree)",
                                    .meaning =
                                        "Crank rotation after which the motor starts to assist",
                                    .label = "Label120",
                                    .widgets = {"startupangle"}};
inline constexpr Field levelAcceleration{
    .name = "levelAcceleration",
    .block = &assistBlock,
    .offset = 1,
    .width = 1,
    .count = 9,
    .range = {1, 8},
    .editable = true,
    .caption = "Acceleration(1-8)",
    .meaning = "How fast assist comes in at each level: the greater, the sooner",
    .values = "Write All raises each level to at least the one below it",
    .label = "Label106",
    .widgets = {"SpinEdit_6010_1", "SpinEdit_6010_2", "SpinEdit_6010_3", "SpinEdit_6010_4",
                "SpinEdit_6010_5", "SpinEdit_6010_6", "SpinEdit_6010_7", "SpinEdit_6010_8",
                "SpinEdit_6010_9"}};
inline constexpr std::string_view kRampMeaning = "Motor output power against human power";
inline constexpr Field rampCurve1{.name = "rampCurve1",
                                  .block = &assistBlock,
                                  .offset = 14,
                                  .width = 2,
                                  .range = {1, 500},
                                  .caption = "Motor Ramp Curve(1-500)",
                                  .meaning = kRampMeaning,
                                  .ordinal = 1,
                                  .label = "Label117",
                                  .widgets = {"SpinEdit_6010_14_15"}};
inline constexpr Field rampCurve2{.name = "rampCurve2",
                                  .block = &assistBlock,
                                  .offset = 18,
                                  .width = 2,
                                  .range = {1, 500},
                                  .caption = "Motor Ramp Curve(1-500)",
                                  .meaning = kRampMeaning,
                                  .ordinal = 2,
                                  .label = "Label117",
                                  .widgets = {"SpinEdit_6010_18_19"}};
inline constexpr Field rampCurve3{.name = "rampCurve3",
                                  .block = &assistBlock,
                                  .offset = 26,
                                  .width = 2,
                                  .range = {1, 500},
                                  .caption = "Motor Ramp Curve(1-500)",
                                  .meaning = kRampMeaning,
                                  .ordinal = 3,
                                  .label = "Label117",
                                  .widgets = {"SpinEdit_6010_26_27"}};
inline constexpr Field ratedVoltage{.name = "ratedVoltage",
                                    .block = &systemBlock,
                                    .offset = 0,
                                    .width = 1,
                                    .unit = "V",
                                    .caption = "Voltage(v)",
                                    .meaning = "Rated battery voltage",
                                    .label = "Label122",
                                    .widgets = {"info_vol"}};
inline constexpr Field maxCurrent{.name = "maxCurrent",
                                  .block = &systemBlock,
                                  .offset = 1,
                                  .width = 1,
                                  .unit = "A",
                                  .caption = "Max Current(a)",
                                  .meaning = "Largest current the controller gives the motor",
                                  .label = "Label123",
                                  .widgets = {"info_cur"}};
inline constexpr Field overCutVoltage{.name = "overCutVoltage",
                                      .block = &systemBlock,
                                      .offset = 2,
                                      .width = 1,
                                      .unit = "V",
                                      .caption = "Over Cut Voltage(v)",
                                      .meaning = "Battery voltage above which the motor is cut off",
                                      .label = "Label126",
                                      .widgets = {"info_overvol"}};
inline constexpr Field lowCutVoltage{.name = "lowCutVoltage",
                                     .block = &systemBlock,
                                     .offset = 3,
                                     .width = 2,
                                     .unit = "mV",
                                     .caption = "Low Cut Voltage(mv)",
                                     .meaning = "Battery voltage below which the motor is cut off",
                                     .label = "Label127",
                                     .widgets = {"info_lowvol"}};
inline constexpr Field restoreVoltage{
    .name = "restoreVoltage",
    .block = &systemBlock,
    .offset = 5,
    .width = 2,
    .unit = "mV",
    .caption = "Restore Voltage(mv)",
    .meaning = "Battery voltage at which the low-voltage cut-off is lifted again",
    .label = "Label128",
    .widgets = {"info_restorevol"}};
inline constexpr Field motorType{.name = "motorType",
                                 .block = &systemBlock,
                                 .offset = 18,
                                 .width = 1,
                                 .format = Format::Code,
                                 .caption = "Motor Type",
                                 .meaning = "Kind of motor",
                                 .codes = {"Hub", "Middle", "Gearless"},
                                 .label = "Label134",
                                 .widgets = {"motor_type_d18"}};
inline constexpr Field polePairs{.name = "polePairs",
                                 .block = &systemBlock,
                                 .offset = 19,
                                 .width = 1,
                                 .caption = "Pairs",
                                 .meaning = "Pole pairs of the motor",
                                 .label = "Label135",
                                 .widgets = {"motor_pairs_d19"}};
inline constexpr Field speedSensor{.name = "speedSensor",
                                   .block = &systemBlock,
                                   .offset = 20,
                                   .width = 1,
                                   .caption = "Speed Sensor",
                                   .meaning = "Speed sensor setting, as a number",
                                   .label = "Label1",
                                   .widgets = {"motor_speed_sensor_d20"}};
inline constexpr Field tempSensor{.name = "tempSensor",
                                  .block = &systemBlock,
                                  .offset = 21,
                                  .width = 1,
                                  .format = Format::Code,
                                  .caption = "Temp Sensor",
                                  .meaning = "Motor temperature sensor",
                                  .codes = {"None", "10K 3435", "PT1000"},
                                  .label = "Label137",
                                  .widgets = {"motor_temp_d21"}};
inline constexpr Field reductionRatio{.name = "reductionRatio",
                                      .block = &systemBlock,
                                      .offset = 22,
                                      .width = 2,
                                      .format = Format::Ratio,
                                      .caption = "Reduction Ratio",
                                      .meaning = "Gear reduction between motor and wheel",
                                      .values = "two decimals",
                                      .label = "Label136",
                                      .widgets = {"motor_rr_d22_d23"}};
inline constexpr Field levelCurrentLimit{
    .name = "levelCurrentLimit",
    .block = &systemBlock,
    .offset = 40,
    .width = 1,
    .count = 9,
    .unit = "%",
    .range = {1, 100},
    .editable = true,
    .caption = "Current Limit(%)",
    .meaning = "Current limit of each assist level, as a share of the maximum current",
    .values = kLevelRaisedDownward,
    .label = "Label115",
    .widgets = {"SpinESpinEdit_6011_40", "SpinESpinEdit_6011_41", "SpinESpinEdit_6011_42",
                "SpinESpinEdit_6011_43", "SpinESpinEdit_6011_44", "SpinESpinEdit_6011_45",
                "SpinESpinEdit_6011_46", "SpinESpinEdit_6011_47", "SpinESpinEdit_6011_48"}};
inline constexpr Field levelSpeedLimit{
    .name = "levelSpeedLimit",
    .block = &systemBlock,
    .offset = 49,
    .width = 1,
    .count = 9,
    .unit = "%",
    .range = {1, 100},
    .editable = true,
    .caption = "Speed Limit(%)",
    .meaning = "Speed limit of each assist level, as a share of the speed limit",
    .values = kLevelRaisedDownward,
    .label = "Label110",
    .widgets = {"SpinESpinEdit_6011_49", "SpinESpinEdit_6011_50", "SpinESpinEdit_6011_51",
                "SpinESpinEdit_6011_52", "SpinESpinEdit_6011_53", "SpinESpinEdit_6011_54",
                "SpinESpinEdit_6011_55", "SpinESpinEdit_6011_56", "SpinESpinEdit_6011_57"}};

// Write All takes the field's value from the window (a field shown only is sent as read).
constexpr bool SentFromWindow(const Field& field) {
    return field.editable || field.range.minimum != field.range.maximum;
}

// Every numeric field, in the order a listing shows them.
inline constexpr std::array<std::reference_wrapper<const Field>, 20> NumericFields{
    speedLimit,     wheelSizeCode, circumference,  startupAngle,      levelAcceleration,
    rampCurve1,     rampCurve2,    rampCurve3,     ratedVoltage,      maxCurrent,
    overCutVoltage, lowCutVoltage, restoreVoltage, motorType,         polePairs,
    speedSensor,    tempSensor,    reductionRatio, levelCurrentLimit, levelSpeedLimit};

// A text the controller reports, as the window shows it.
struct TextField {
    const Block& block;
    std::string_view caption;
    std::string_view meaning;
    std::string_view label;
    std::string_view widget;
};

inline constexpr std::array<TextField, 4> TextFields{{
    {hardwareVersion, "Hardware version", "Hardware version of the controller, as it reports it",
     "Label96", "info_hardware"},
    {softwareVersion, "Software version", "Firmware version of the controller", "Label97",
     "info_software"},
    {modelName, "Model", "Model name of the controller", "Label98", "info_model"},
    {serialNumber, "S/N", "Serial number of the controller", "Label99", "info_sn"},
}};

constexpr const Block& BlockOf(const Field& field) {
    return *field.block;
}

constexpr std::size_t ImageOffset(const Field& field, std::size_t index = 0) {
    return BlockOf(field).offset + field.offset + index * field.width;
}

constexpr bool LiesInsideItsBlock(const Field& field) {
    return BlockIndexForObject(field.block->objectId) >= 0 && field.width >= 1 &&
           field.width <= 2 && field.offset + field.width * field.count <= BlockOf(field).capacity;
}
static_assert([] {
    for (const Field& field : NumericFields) {
        if (!LiesInsideItsBlock(field) || field.widgets[field.count - 1].empty()) {
            return false;
        }
    }
    return true;
}());

// The guide's text on the values a field takes: "read only", its range, its word on them.
std::string ValuesText(const Field& field);

constexpr std::uint16_t Get(const SettingsImage& image, const Field& field, std::size_t index = 0) {
    const std::size_t at = ImageOffset(field, index);
    return field.width == 1
               ? image.bytes[at]
               : static_cast<std::uint16_t>(image.bytes[at] | image.bytes[at + 1] << 8);
}

constexpr void Set(SettingsImage& image, const Field& field, std::uint16_t value,
                   std::size_t index = 0) {
    const std::size_t at = ImageOffset(field, index);
    image.bytes[at] = static_cast<std::uint8_t>(value);
    if (field.width == 2) {
        image.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

// The value a numeric window field holds: within its limits, unless the limits are equal, which
// means no limits at all.
constexpr int ClampSpin(int value, int minimum, int maximum) {
    if (minimum == maximum) {
        return value;
    }
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

inline constexpr std::uint16_t kNoSpeedLimit = 0xFFFF;
// How the command line and the comparisons write that value.
inline constexpr std::string_view kNoSpeedLimitText = "no limit";
inline constexpr int kSpeedLimitWhenUnparsable = 25;

// km/h of a stored speed limit, the remainder dropped; nullopt when there is no limit.
constexpr std::optional<int> SpeedLimitKmh(std::uint16_t stored) {
    if (stored == kNoSpeedLimit) {
        return std::nullopt;
    }
    return stored / 100;
}

constexpr std::uint16_t EncodeSpeedLimit(bool noLimit, int kmh) {
    return noLimit ? kNoSpeedLimit : static_cast<std::uint16_t>(kmh * 100);
}

// "27.5" for 0x01B5, "700" for 0x2BC0; a tenths nibble of 10 to 15 gives two digits.
std::string WheelSizeText(std::uint16_t code);

struct WheelSize;

// A listed wheel size bounds the circumference: the range of the size's list row; the field's
// own range for a size the list does not hold or a row whose limits are equal (no limits).
Range CircumferenceRange(std::uint16_t wheelCode);
Range CircumferenceRange(const WheelSize& row);
// mm brought into that range.
std::uint16_t BoundCircumference(std::uint16_t wheelCode, std::uint16_t mm);
// The circumference once a size is chosen, as the window's wheel list sets it: a listed size
// starts from the smallest circumference of its row (the one value of a row of one); any other
// size keeps mm.
std::uint16_t CircumferenceOnChoosing(std::uint16_t wheelCode, std::uint16_t mm);
std::uint16_t CircumferenceOnChoosing(const WheelSize& row);

// Whether a stored code is one of the sizes of the wheel-size list. Other codes are shown as
// their own text and, left untouched, written back as they are.
bool IsListedWheelSize(std::uint16_t code);

class WheelSizeError : public std::runtime_error {
  public:
    explicit WheelSizeError(const std::string& what, bool tooLarge = false)
        : std::runtime_error(what), m_tooLarge(tooLarge) {}
    // A number, only too large for any wheel; otherwise no number at all.
    bool tooLarge() const { return m_tooLarge; }

  private:
    bool m_tooLarge;
};

// A blank text is 0. Otherwise a decimal number with "." whatever the locale, optional sign and
// exponent, spaces around; anything else fails with "'<text>' is not a valid floating point value".
double ParseWheelSize(std::string_view text);

// 16 x whole part + tenths, as the controller counts wheel sizes. The tenths are rounded (halves
// to even) while the whole part is cut, so 26.96 encodes as 26. Throws WheelSizeError when the
// number is beyond the arithmetic.
std::uint16_t EncodeWheelSize(double size);

// Gear reduction ratio x 100 as text with two decimals: 150 -> "1.50".
std::string ReductionRatioText(std::uint16_t stored, char decimalSeparator);

// The name of a Code field's value; "Unknow" for a code without a name.
std::string_view CodeText(const Field& field, std::uint16_t code);

// One value of a field: element `index` of a level array, 0 for a single value.
struct FieldValue {
    const Field* field;
    std::size_t index;
};

// The name of the wheel size wherever people read or type it (its text, such as "27.5"); the
// stored code keeps wheelSizeCode only beside it, in show --json.
inline constexpr std::string_view kWheelSizeName = "wheelSize";

// "levelSpeedLimit[3]" for level 3 (index 2), the plain name for a single value, kWheelSizeName
// for the wheel size.
std::string FieldValueName(const FieldValue& value);

// The number a person reads after the caption: the level, or the ordinal; 0 for none.
int FieldValueNumber(const FieldValue& value);

// Every numeric value, arrays element by element, in NumericFields order.
std::vector<FieldValue> EveryFieldValue();

// The values of `fields` that differ between two images.
std::vector<FieldValue> DifferingValues(const SettingsImage& a, const SettingsImage& b,
                                        const std::vector<FieldValue>& fields = EveryFieldValue());

// Level ordering before a write. Speed and current limits: level 9 from 8 first, down to 2 from
// 1, each pair compared once. Acceleration: byte order upwards, so every raise carries up.
void OrderLevelsDownward(std::array<int, 9>& levels);
void OrderLevelsUpward(std::array<int, 9>& levels);

// The level passes Write All runs, on the values the image holds: the speed and current limit
// columns with OrderLevelsDownward, the acceleration column with OrderLevelsUpward.
void OrderLevelColumns(SettingsImage& image);

// What the window would send for a loaded image: every editable field brought into its window
// range, a listed wheel size and its circumference as the wheel list keeps them (any other size
// and its circumference as stored), the levels put in order,
// and the four writable blocks collected with their fixed lengths. Text blocks, carried bytes and
// everything else stay as they are.
SettingsImage PrepareWrite(const SettingsImage& loaded);

} // namespace settings
