#include "settings/sheet.h"

#include "settings/compare.h"

namespace settings {

namespace {

// Sizes from 400 on are millimetre sizes (700 for 700C), the others inches.
constexpr unsigned kFirstMillimetreSize = 400;

SheetRow ValueRow(const SettingsImage& image, const FieldValue& v) {
    const Field& field = *v.field;
    SheetRow row{field.caption, FieldValueNumber(v), FieldValueText(image, v), {}, field.label, v};
    if (field.format == Format::WheelSize) {
        row.unit = Get(image, field) >> 4 >= kFirstMillimetreSize ? "mm" : "inch";
        return row;
    }
    // The value as compare reads it, its unit in a column of its own ("no limit" has none).
    const std::string suffix = " " + std::string(field.unit);
    if (!field.unit.empty() && row.value.size() > suffix.size() &&
        row.value.compare(row.value.size() - suffix.size(), suffix.size(), suffix) == 0) {
        row.value.resize(row.value.size() - suffix.size());
        row.unit = field.unit;
    }
    return row;
}

} // namespace

Sheet MakeSheet(const SettingsImage& image) {
    Sheet sheet;
    // The customer looks for the model and serial number first.
    const std::array<std::size_t, 4> order{2, 3, 0, 1};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TextField& text = TextFields[order[i]];
        sheet.controller[i] = {text.caption, 0, BlockText(image, text.block), {}, text.label, {}};
    }
    for (const FieldValue& v : EveryFieldValue()) {
        sheet.settings.push_back(ValueRow(image, v));
    }
    return sheet;
}

std::string SheetCaption(const SheetRow& row) {
    std::string caption(row.caption);
    return row.number == 0 ? caption : caption + " " + std::to_string(row.number);
}

} // namespace settings
