/*
 * Converts stored field values to text and wheel sizes back to codes, lists and compares values,
 * and prepares an image for writing. The wheel functions find a size's table row through the text
 * of its code, so WheelSizeText has to agree with the spelling in the table. PrepareWrite settles
 * speed, wheel and plain numbers, sets the block lengths, and orders the level columns last. It
 * works on a copy, while the helpers below it change the image they are given.
 */
#include "settings/fields.h"

#include "settings/ascii.h"
#include "settings/wheel_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace settings {

namespace {

std::string NotANumber(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

// Remainder in 0..255 of a value that may be negative.
std::uint8_t Mod256(std::int64_t value) {
    // The remainder keeps the sign of the value: -3 stays -3, adding 256 gives 253, and the second
    // remainder folds 256 and above back into range.
    return static_cast<std::uint8_t>(((value % 256) + 256) % 256);
}

} // namespace

// The upper 12 bits are the whole inches and the low 4 bits the tenths: 0x1B5 is 27 and 5, so
// "27.5", while 0x1A0 gives "26" without a point.
std::string WheelSizeText(std::uint16_t code) {
    const unsigned whole = code >> 4;
    const unsigned tenths = code & 0x0F;
    std::string text = std::to_string(whole);
    if (tenths != 0) {
        text += "." + std::to_string(tenths);
    }
    return text;
}

Range CircumferenceRange(const WheelSize& row) {
    // Equal limits mean that the row has no range of its own, so the range of the whole field
    // applies.
    if (row.minCircumference == row.maxCircumference) {
        return circumference.range;
    }
    return {row.minCircumference, row.maxCircumference};
}

Range CircumferenceRange(std::uint16_t wheelCode) {
    const int row = WheelRowOf(WheelSizeText(wheelCode));
    return row < 0 ? circumference.range
                   : CircumferenceRange(WheelSizeTable[static_cast<std::size_t>(row)]);
}

std::uint16_t BoundCircumference(std::uint16_t wheelCode, std::uint16_t mm) {
    const Range range = CircumferenceRange(wheelCode);
    // clamp needs a minimum no larger than the maximum, so a table row must keep its two limits in
    // that order.
    return static_cast<std::uint16_t>(std::clamp<int>(mm, range.minimum, range.maximum));
}

std::uint16_t CircumferenceOnChoosing(const WheelSize& row) {
    return row.minCircumference;
}

// Choosing a listed size starts from the smallest circumference of its row; for an unlisted size
// the present value stays.
std::uint16_t CircumferenceOnChoosing(std::uint16_t wheelCode, std::uint16_t mm) {
    const int row = WheelRowOf(WheelSizeText(wheelCode));
    return row < 0 ? mm : CircumferenceOnChoosing(WheelSizeTable[static_cast<std::size_t>(row)]);
}

bool IsListedWheelSize(std::uint16_t code) {
    return WheelRowOf(WheelSizeText(code)) >= 0;
}

// Checks the whole text against a fixed grammar before converting it, and throws WheelSizeError
// for anything else. Blank text is not an error and gives 0.
double ParseWheelSize(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    // The trimming only decides whether the text is blank. Below, plain spaces alone are skipped,
    // so a single tab gives 0 but a tab before "26" is refused.
    if (first == last) {
        return 0.0;
    }

    // spaces, sign, digits [. digits], [e [sign] digits], spaces
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;
    std::size_t digits = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) {
        ++i, ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsAsciiDigit(text[i])) {
            ++i, ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "26." and ".5" pass and a lone
    // "." does not.
    if (digits == 0) {
        throw WheelSizeError(NotANumber(text));
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsAsciiDigit(text[i])) {
            ++i, ++exponentDigits;
        }
        // Once an "e" is read its digits are required: "26e" is refused and not read as 26.
        if (exponentDigits == 0) {
            throw WheelSizeError(NotANumber(text));
        }
    }
    const std::size_t numberEnd = i;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    if (i != text.size()) {
        throw WheelSizeError(NotANumber(text));
    }

    // from_chars ignores the locale; it takes no '+', which the sign was split off for.
    std::string number(text.substr(numberStart, numberEnd - numberStart));
    // At least one digit was counted, so the string is not empty and front() is valid.
    if (number.front() == '.') {
        number.insert(number.begin(), '0');
    }
    // Must start at 0, because the range check below recognises an overflow by the untouched 0.
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (std::fabs(value) >= 1.0 || value == 0.0) {
            // from_chars leaves the value alone when it overflows.
            throw WheelSizeError("Wheel size '" + std::string(text) + "' is too large", true);
        }
    } else if (result.ec != std::errc{} || result.ptr != number.data() + number.size()) {
        throw WheelSizeError(NotANumber(text));
    }
    return negative ? -value : value;
}

// Packs whole inches and tenths into the code that WheelSizeText reads. For 27.5 the tenths are 5
// and the whole is 27, giving a low byte of 5 + 16 * 11 = 0xB5 and a high byte of 1, together
// 0x1B5. The whole part wraps beyond 12 bits, so 4096 would give code 0.
std::uint16_t EncodeWheelSize(double size) {
    // The product of a double and 10 is exact in the 64-bit mantissa of long double.
    const long double product = static_cast<long double>(size) * 10.0L;
    // Just under the largest 64-bit integer, so the conversions below stay defined; isfinite also
    // stops NaN, which would pass the comparison.
    constexpr long double kLimit = 9.2e18L;
    if (!std::isfinite(product) || std::fabs(product) >= kLimit) {
        throw WheelSizeError("Wheel size " + std::to_string(size) + " is too large", true);
    }
    // In the default rounding mode 26.25 becomes 262 tenths, so its tenths digit is 2.
    const auto t = static_cast<std::int64_t>(std::nearbyint(product)); // halves to even
    const std::int64_t tenths = t % 10;
    const auto whole = static_cast<std::int64_t>(std::trunc(size));
    const std::uint8_t b2 = Mod256(tenths + 16 * (whole % 16));
    const std::uint8_t b3 = Mod256(whole / 16);
    return static_cast<std::uint16_t>(b2 | b3 << 8);
}

// Both decimals are written out, so 2205 gives "22.05" and 2200 gives "22.00".
std::string ReductionRatioText(std::uint16_t stored, char decimalSeparator) {
    const unsigned cents = stored % 100;
    std::string text = std::to_string(stored / 100);
    text += decimalSeparator;
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

std::string_view CodeText(const Field& field, std::uint16_t code) {
    // An empty entry marks a gap in the list and falls back to the same text as a code beyond its
    // end.
    if (code < field.codes.size() && !field.codes[code].empty()) {
        return field.codes[code];
    }
    return "Unknow";
}

// Indexes count from 0 but names from 1, so index 2 reads "[3]". ApplyProfile finds a profile's
// setting by comparing with this name.
std::string FieldValueName(const FieldValue& value) {
    std::string name(value.field == &wheelSizeCode ? kWheelSizeName : value.field->name);
    if (value.field->count > 1) {
        name += "[" + std::to_string(value.index + 1) + "]";
    }
    return name;
}

std::string ValuesText(const Field& field) {
    std::string text = field.editable || field.format == Format::Code ? "" : "read only";
    const auto add = [&text](std::string_view part) {
        // The first part gets no separator; a part after "read only" gets a comma and later parts
        // a semicolon.
        text += text.empty() ? "" : (text == "read only" ? ", " : "; ");
        text += part;
    };
    // Equal limits mean no range to show. The circumference is left out because its range depends
    // on the wheel size.
    if (field.range.minimum != field.range.maximum && &field != &circumference) {
        add(std::to_string(field.range.minimum) + " to " + std::to_string(field.range.maximum));
    }
    if (field.format == Format::Code) {
        for (std::size_t code = 0; code < field.codes.size(); ++code) {
            text += (code == 0 ? "" : ", ") + std::to_string(code) + " " +
                    std::string(field.codes[code]);
        }
        // 0xFFFF stands for a code beyond the list, which makes CodeText return its fallback.
        add("any other code shows " + std::string(CodeText(field, 0xFFFF)));
    }
    if (!field.values.empty()) {
        add(field.values);
    }
    return text;
}

int FieldValueNumber(const FieldValue& value) {
    return value.field->count > 1 ? static_cast<int>(value.index) + 1 : value.field->ordinal;
}

std::vector<FieldValue> EveryFieldValue() {
    std::vector<FieldValue> values;
    for (const Field& field : NumericFields) {
        for (std::size_t i = 0; i < field.count; ++i) {
            values.push_back({&field, i});
        }
    }
    return values;
}

std::vector<FieldValue> DifferingValues(const SettingsImage& a, const SettingsImage& b,
                                        const std::vector<FieldValue>& fields) {
    std::vector<FieldValue> differing;
    for (const FieldValue& v : fields) {
        // Stored numbers are compared, not their texts, and the result keeps the order of the
        // given fields.
        if (Get(a, *v.field, v.index) != Get(b, *v.field, v.index)) {
            differing.push_back(v);
        }
    }
    return differing;
}

// Goes from the top level down and raises a level to the one just below it. Each pair is seen once
// and a raise is not carried further up: levels starting 50, 10, 20 become 50, 50, 20.
void OrderLevelsDownward(std::array<int, 9>& levels) {
    for (std::size_t upper = levels.size() - 1; upper >= 1; --upper) {
        if (levels[upper] < levels[upper - 1]) {
            levels[upper] = levels[upper - 1];
        }
    }
}

// Goes from the bottom up, so a raise carries on to the levels above: levels starting 50, 10, 20
// become 50, 50, 50.
void OrderLevelsUpward(std::array<int, 9>& levels) {
    for (std::size_t upper = 1; upper < levels.size(); ++upper) {
        if (levels[upper] < levels[upper - 1]) {
            levels[upper] = levels[upper - 1];
        }
    }
}

namespace {

std::array<int, 9> ReadLevels(const SettingsImage& image, const Field& field, Range range) {
    std::array<int, 9> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = ClampSpin(Get(image, field, i), range.minimum, range.maximum);
    }
    return levels;
}

void WriteLevels(SettingsImage& image, const Field& field, const std::array<int, 9>& levels) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Only the low byte of a level is stored.
        Set(image, field, static_cast<std::uint16_t>(levels[i] & 0xFF), i);
    }
}

void PrepareSpeedWheel(SettingsImage& image) {
    const auto kmh = SpeedLimitKmh(Get(image, speedLimit));
    // Without a limit the range's maximum is passed as the number, beside the flag that says there
    // is none.
    const int shown = kmh ? ClampSpin(*kmh, speedLimit.range.minimum, speedLimit.range.maximum)
                          : speedLimit.range.maximum;
    Set(image, speedLimit, EncodeSpeedLimit(!kmh, shown));

    const int row = WheelRowOf(WheelSizeText(Get(image, wheelSizeCode)));
    // An unlisted size has no row to follow, so its code and circumference both stay as loaded.
    if (row >= 0) {
        const WheelSize& wheel = WheelSizeTable[static_cast<std::size_t>(row)];
        // The code is rebuilt from the table's text first, because the circumference is then
        // bounded by the code read back from the image.
        Set(image, wheelSizeCode, EncodeWheelSize(ParseWheelSize(wheel.size)));
        Set(image, circumference,
            BoundCircumference(Get(image, wheelSizeCode), Get(image, circumference)));
    }
}

// Every plain number Write All sends into its window range.
void PrepareNumbers(SettingsImage& image) {
    for (const Field& field : NumericFields) {
        // Codes, ratios, the speed limit and the wheel size have formats of their own and are
        // passed over here, as are blocks that are not written.
        if (field.format != Format::Number || !IsWritableObject(field.block->objectId)) {
            continue;
        }
        for (std::size_t i = 0; i < field.count; ++i) {
            const int value =
                ClampSpin(Get(image, field, i), field.range.minimum, field.range.maximum);
            Set(image, field, static_cast<std::uint16_t>(value), i);
        }
    }
}

} // namespace

// Raises levels but lowers none, and applies no range. ApplyProfile runs it on a copy to find
// values a write would change, so a change here also changes which profiles are refused.
void OrderLevelColumns(SettingsImage& image) {
    using Pass = void (*)(std::array<int, 9>&);
    constexpr Range kAsStored{0, 0}; // equal limits: no clamping
    const std::array<std::pair<const Field*, Pass>, 3> columns{{
        {&levelSpeedLimit, OrderLevelsDownward},
        {&levelCurrentLimit, OrderLevelsDownward},
        {&levelAcceleration, OrderLevelsUpward},
    }};
    for (const auto& [column, pass] : columns) {
        auto levels = ReadLevels(image, *column, kAsStored);
        pass(levels);
        WriteLevels(image, *column, levels);
    }
}

SettingsImage PrepareWrite(const SettingsImage& loaded) {
    SettingsImage image = loaded;
    PrepareSpeedWheel(image);
    PrepareNumbers(image);
    for (const Block& block : WritableBlocks) {
        // The length byte is set to the full capacity whatever the loaded image held there.
        image.bytes[block.lengthAt()] = static_cast<std::uint8_t>(block.capacity);
    }
    // Runs after the clamping, so the passes compare the numbers as they will be sent.
    OrderLevelColumns(image);
    return image;
}

} // namespace settings
