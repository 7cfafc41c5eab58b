#include "ui/codecs.h"

#include "platform/widgets/combo_box.h"
#include "platform/widgets/spin_edit.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>

namespace ui {

using namespace settings;

namespace {

// The check box beside the speed limit that stands for "no limit".
constexpr QLatin1StringView kNoLimitBox("nospeedlimt");

template <class T> T* Child(const QWidget& form, std::string_view name) {
    return form.findChild<T*>(QLatin1StringView(name.data(), qsizetype(name.size())));
}

TSpinEdit* Spin(const QWidget& form, const Field& field, std::size_t index = 0) {
    return Child<TSpinEdit>(form, field.widgets[index]);
}

TComboBox* WheelList(const QWidget& form) {
    return Child<TComboBox>(form, wheelSizeCode.widgets[0]);
}

QCheckBox* NoLimitBox(const QWidget& form) {
    return form.findChild<QCheckBox*>(kNoLimitBox);
}

QString ShownText(const QWidget& form, const Field& field, std::uint16_t value) {
    switch (field.format) {
    case Format::Code: {
        const std::string_view name = CodeText(field, value);
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    case Format::Ratio:
        // In the field's locale throughout, so the text reads back as the ratio there.
        return Child<QLineEdit>(form, field.widgets[0])->locale().toString(value / 100.0, 'f', 2);
    default:
        return QString::number(value);
    }
}

void ShowNumbers(QWidget& form, const SettingsImage& image, const Block& block) {
    for (const Field& field : NumericFields) {
        if (field.block->objectId != block.objectId || field.format == Format::SpeedLimit ||
            field.format == Format::WheelSize || &field == &circumference) {
            continue;
        }
        for (std::size_t i = 0; i < field.count; ++i) {
            if (TSpinEdit* spin = Spin(form, field, i)) {
                spin->setValue(Get(image, field, i));
            } else {
                Child<QLineEdit>(form, field.widgets[i])
                    ->setText(ShownText(form, field, Get(image, field, i)));
            }
        }
    }
}

// Every number of the block a spin field shows, as the field holds it; the block's length byte
// as Write All sends it.
void CollectNumbers(const QWidget& form, SettingsImage& image, const Block& block) {
    for (const Field& field : NumericFields) {
        if (field.block->objectId != block.objectId || field.format != Format::Number ||
            !SentFromWindow(field) || &field == &circumference) {
            continue;
        }
        for (std::size_t i = 0; i < field.count; ++i) {
            const int value = Spin(form, field, i)->Value();
            Set(image, field, static_cast<std::uint16_t>(field.width == 1 ? value & 0xFF : value),
                i);
        }
    }
    image.bytes[block.lengthAt()] = static_cast<std::uint8_t>(block.capacity);
}

} // namespace

QWidget* FieldWidget(const QWidget& form, const FieldValue& value) {
    return Child<QWidget>(form, value.field->widgets[value.index]);
}

std::array<TSpinEdit*, 9> LevelFields(const QWidget& form, const Field& column) {
    std::array<TSpinEdit*, 9> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = Spin(form, column, i);
    }
    return fields;
}

void ApplyWheelLimits(QWidget& form, int row) {
    if (row < 0 || row >= static_cast<int>(WheelSizeTable.size())) {
        return;
    }
    const auto& size = WheelSizeTable[static_cast<std::size_t>(row)];
    TSpinEdit& mm = *Spin(form, circumference);
    // A row of a single value sets that value; the field then keeps what two bytes carry.
    mm.setLimits(size.minCircumference, size.maxCircumference);
    if (mm.value() < size.minCircumference) {
        mm.setValue(size.minCircumference);
    }
    if (mm.value() > size.maxCircumference) {
        mm.setValue(size.maxCircumference);
    }
    const Range range = CircumferenceRange(size);
    mm.setLimits(range.minimum, range.maximum);
}

void ApplyFieldRanges(QWidget& form) {
    for (const Field& field : NumericFields) {
        if (field.range.minimum == field.range.maximum || &field == &circumference) {
            continue;
        }
        for (std::size_t i = 0; i < field.count; ++i) {
            if (TSpinEdit* spin = Spin(form, field, i)) {
                spin->setLimits(field.range.minimum, field.range.maximum);
            }
        }
    }
}

void ShowSpeedWheel(QWidget& form, const SettingsImage& image) {
    const auto kmh = SpeedLimitKmh(Get(image, speedLimit));
    Spin(form, speedLimit)->setValue(kmh ? *kmh : speedLimit.range.maximum);
    NoLimitBox(form)->setChecked(!kmh);

    const std::uint16_t code = Get(image, wheelSizeCode);
    const QString size = QString::fromStdString(WheelSizeText(code));
    TComboBox* list = WheelList(form);
    const int row = list->findText(size, Qt::MatchExactly);
    list->setCurrentIndex(row);
    list->setEditText(size);
    if (row >= 0) {
        ApplyWheelLimits(form, row);
    } else {
        // A size of no list row has no circumference range of its own: what two bytes carry.
        Spin(form, circumference)
            ->setLimits(circumference.range.minimum, circumference.range.maximum);
    }
    Spin(form, circumference)->setValue(Get(image, circumference));
}

void ShowBlock(QWidget& form, const SettingsImage& image, const Block& block) {
    for (const TextField& text : TextFields) {
        if (text.block.objectId == block.objectId) {
            Child<QLineEdit>(form, text.widget)
                ->setText(QString::fromLatin1(BlockText(image, text.block)));
            return;
        }
    }
    if (block.objectId == speedWheelBlock.objectId) {
        ShowSpeedWheel(form, image);
        return;
    }
    ShowNumbers(form, image, block);
}

void ShowAllBlocks(QWidget& form, const SettingsImage& image) {
    for (const Block& block : ParameterBlocks) {
        ShowBlock(form, image, block);
    }
}

void CollectSpeedWheel(QWidget& form, SettingsImage& image) {
    TSpinEdit* limit = Spin(form, speedLimit);
    const int kmh = limit->typedInteger() ? limit->Value() : kSpeedLimitWhenUnparsable;
    Set(image, speedLimit, EncodeSpeedLimit(NoLimitBox(form)->isChecked(), kmh));

    // An unlisted size left as shown goes back as stored, tenths beyond 9 included.
    const std::string size = WheelList(form)->currentText().toStdString();
    const std::uint16_t stored = Get(image, wheelSizeCode);
    if (IsListedWheelSize(stored) || size != WheelSizeText(stored)) {
        Set(image, wheelSizeCode, EncodeWheelSize(ParseWheelSize(size)));
    }
    Set(image, circumference, static_cast<std::uint16_t>(Spin(form, circumference)->Value()));
    image.bytes[speedWheelBlock.lengthAt()] = static_cast<std::uint8_t>(speedWheelBlock.capacity);
}

void CollectStartupAngle(QWidget& form, SettingsImage& image) {
    TSpinEdit* field = Spin(form, startupAngle);
    field->setValue(field->Value()); // the field shows the value brought into range
    CollectNumbers(form, image, startupAngleBlock);
}

void CollectAssistBlock(QWidget& form, SettingsImage& image) {
    CollectNumbers(form, image, assistBlock);
}

void CollectSystemBlock(QWidget& form, SettingsImage& image) {
    CollectNumbers(form, image, systemBlock);
}

void BringIntoRange(QWidget& form) {
    for (const FieldValue& value : WrittenValues()) {
        TSpinEdit* spin = Spin(form, *value.field, value.index);
        if (spin != nullptr && spin->typedInteger()) {
            spin->setValue(spin->Value());
        }
    }
}

const std::vector<FieldValue>& WrittenValues() {
    static const std::vector<FieldValue> kValues = [] {
        std::vector<FieldValue> all;
        for (const FieldValue& value : EveryFieldValue()) {
            if (SentFromWindow(*value.field)) {
                all.push_back(value);
            }
        }
        return all;
    }();
    return kValues;
}

SettingsImage PreviewWrite(QWidget& form, const SettingsImage& image, bool ordered,
                           bool* wheelSizeUnreadable) {
    SettingsImage preview = image;
    try {
        CollectSpeedWheel(form, preview);
    } catch (const WheelSizeError&) {
        Set(preview, circumference, static_cast<std::uint16_t>(Spin(form, circumference)->Value()));
        if (wheelSizeUnreadable != nullptr) {
            *wheelSizeUnreadable = true;
        }
    }
    CollectNumbers(form, preview, startupAngleBlock);
    CollectAssistBlock(form, preview);
    CollectSystemBlock(form, preview);
    if (ordered) {
        OrderLevelColumns(preview);
    }
    return preview;
}

} // namespace ui
