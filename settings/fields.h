#pragma once
#include "settings/settings_image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// One named value inside a parameter block: `count` values of `width` bytes each, little-endian,
// starting at block byte `offset`.
struct Field {
    std::string_view name;
    std::uint16_t objectId;
    std::size_t offset;
    std::size_t width;
    std::size_t count = 1;
};

inline constexpr Field speedLimit{"speedLimit", 0x3203, 0, 2};
inline constexpr Field wheelSizeCode{"wheelSizeCode", 0x3203, 2, 2};
inline constexpr Field circumference{"circumference", 0x3203, 4, 2};
inline constexpr Field startupAngle{"startupAngle", 0x62D9, 0, 2};
inline constexpr Field levelAcceleration{"levelAcceleration", 0x6010, 1, 1, 9};
inline constexpr Field rampCurve1{"rampCurve1", 0x6010, 14, 2};
inline constexpr Field rampCurve2{"rampCurve2", 0x6010, 18, 2};
inline constexpr Field rampCurve3{"rampCurve3", 0x6010, 26, 2};
inline constexpr Field ratedVoltage{"ratedVoltage", 0x6011, 0, 1};
inline constexpr Field maxCurrent{"maxCurrent", 0x6011, 1, 1};
inline constexpr Field overCutVoltage{"overCutVoltage", 0x6011, 2, 1};
inline constexpr Field lowCutVoltage{"lowCutVoltage", 0x6011, 3, 2};
inline constexpr Field restoreVoltage{"restoreVoltage", 0x6011, 5, 2};
inline constexpr Field motorType{"motorType", 0x6011, 18, 1};
inline constexpr Field polePairs{"polePairs", 0x6011, 19, 1};
inline constexpr Field speedSensor{"speedSensor", 0x6011, 20, 1};
inline constexpr Field tempSensor{"tempSensor", 0x6011, 21, 1};
inline constexpr Field reductionRatio{"reductionRatio", 0x6011, 22, 2};
inline constexpr Field levelCurrentLimit{"levelCurrentLimit", 0x6011, 40, 1, 9};
inline constexpr Field levelSpeedLimit{"levelSpeedLimit", 0x6011, 49, 1, 9};

// Every numeric field, in the order a listing shows them.
inline constexpr std::array<Field, 20> NumericFields{
    speedLimit,     wheelSizeCode, circumference,  startupAngle,      levelAcceleration,
    rampCurve1,     rampCurve2,    rampCurve3,     ratedVoltage,      maxCurrent,
    overCutVoltage, lowCutVoltage, restoreVoltage, motorType,         polePairs,
    speedSensor,    tempSensor,    reductionRatio, levelCurrentLimit, levelSpeedLimit};

constexpr const Block& BlockOf(const Field& field) {
    return ParameterBlocks[static_cast<std::size_t>(BlockIndexForObject(field.objectId))];
}

constexpr std::size_t ImageOffset(const Field& field, std::size_t index = 0) {
    return BlockOf(field).offset + field.offset + index * field.width;
}

constexpr bool LiesInsideItsBlock(const Field& field) {
    return BlockIndexForObject(field.objectId) >= 0 && field.width >= 1 && field.width <= 2 &&
           field.offset + field.width * field.count <= BlockOf(field).capacity;
}
static_assert([] {
    for (const Field& field : NumericFields) {
        if (!LiesInsideItsBlock(field)) {
            return false;
        }
    }
    return true;
}());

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

// Window ranges of the editable fields.
struct Range {
    int minimum;
    int maximum;
};
inline constexpr Range speedLimitRange{0, 199};
inline constexpr Range startupAngleRange{60, 180};
inline constexpr Range accelerationRange{1, 8};
inline constexpr Range rampCurveRange{1, 500};
inline constexpr Range levelPercentRange{1, 100};

inline constexpr std::uint16_t noSpeedLimit = 0xFFFF;
inline constexpr int speedLimitWhenUnparsable = 25;

// km/h of a stored speed limit, the remainder dropped; nullopt when there is no limit.
constexpr std::optional<int> SpeedLimitKmh(std::uint16_t stored) {
    if (stored == noSpeedLimit) {
        return std::nullopt;
    }
    return stored / 100;
}

constexpr std::uint16_t EncodeSpeedLimit(bool noLimit, int kmh) {
    return noLimit ? noSpeedLimit : static_cast<std::uint16_t>(kmh * 100);
}

// "27.5" for 0x01B5, "700" for 0x2BC0; a tenths nibble of 10 to 15 gives two digits.
std::string WheelSizeText(std::uint16_t code);

// Whether a stored code is one of the sizes of the wheel-size list. Other codes are shown as
// their own text and, left untouched, written back as they are.
bool IsListedWheelSize(std::uint16_t code);

class WheelSizeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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

// "Unknow" for a code without a name.
std::string_view MotorTypeText(std::uint8_t code);
std::string_view TempSensorText(std::uint8_t code);

// One value of a field: element `index` of a level array, 0 for a single value.
struct FieldValue {
    const Field* field;
    std::size_t index;
};

// "levelSpeedLimit[3]" for level 3 (index 2), the plain name for a single value.
std::string FieldValueName(const FieldValue& value);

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
