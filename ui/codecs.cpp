#include "ui/codecs.h"

#include "platform/widgets/spin_edit.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"
#include "ui/main_window.h"

#include <QLocale>

using namespace settings;

namespace {

void ShowText(QLineEdit* field, const SettingsImage& image, const Block& block) {
    field->setText(QString::fromLatin1(BlockText(image, block)));
}

QString Decimal(unsigned value) {
    return QString::number(value);
}

std::uint16_t Spin(const TSpinEdit* field) {
    return static_cast<std::uint16_t>(field->Value());
}

} // namespace

std::array<TSpinEdit*, 9> AccelerationFields(Ui::TForm1& ui) {
    return {ui.SpinEdit_6010_1, ui.SpinEdit_6010_2, ui.SpinEdit_6010_3,
            ui.SpinEdit_6010_4, ui.SpinEdit_6010_5, ui.SpinEdit_6010_6,
            ui.SpinEdit_6010_7, ui.SpinEdit_6010_8, ui.SpinEdit_6010_9};
}

std::array<TSpinEdit*, 9> CurrentLevelFields(Ui::TForm1& ui) {
    return {ui.SpinESpinEdit_6011_40, ui.SpinESpinEdit_6011_41, ui.SpinESpinEdit_6011_42,
            ui.SpinESpinEdit_6011_43, ui.SpinESpinEdit_6011_44, ui.SpinESpinEdit_6011_45,
            ui.SpinESpinEdit_6011_46, ui.SpinESpinEdit_6011_47, ui.SpinESpinEdit_6011_48};
}

std::array<TSpinEdit*, 9> SpeedLevelFields(Ui::TForm1& ui) {
    return {ui.SpinESpinEdit_6011_49, ui.SpinESpinEdit_6011_50, ui.SpinESpinEdit_6011_51,
            ui.SpinESpinEdit_6011_52, ui.SpinESpinEdit_6011_53, ui.SpinESpinEdit_6011_54,
            ui.SpinESpinEdit_6011_55, ui.SpinESpinEdit_6011_56, ui.SpinESpinEdit_6011_57};
}

void ShowHardwareVersion(TForm1& form, const SettingsImage& image) {
    ShowText(form.ui.info_hardware, image, hardwareVersion);
}

void ShowSoftwareVersion(TForm1& form, const SettingsImage& image) {
    ShowText(form.ui.info_software, image, softwareVersion);
}

void ShowModelName(TForm1& form, const SettingsImage& image) {
    ShowText(form.ui.info_model, image, modelName);
}

void ShowSerialNumber(TForm1& form, const SettingsImage& image) {
    ShowText(form.ui.info_sn, image, serialNumber);
}

void ShowSpeedWheel(TForm1& form, const SettingsImage& image) {
    Ui::TForm1& ui = form.ui;
    const auto kmh = SpeedLimitKmh(Get(image, speedLimit));
    ui.speedlimit->setValue(kmh ? *kmh : speedLimitRange.maximum);
    ui.nospeedlimt->setChecked(!kmh);

    const std::uint16_t code = Get(image, wheelSizeCode);
    const QString size = QString::fromStdString(WheelSizeText(code));
    const int row = ui.rimzise_inch->findText(size, Qt::MatchExactly);
    ui.rimzise_inch->setCurrentIndex(row);
    ui.rimzise_inch->setEditText(size);
    if (row >= 0) {
        form.ApplyWheelLimits(row);
    } else {
        // A size of no list row has no circumference range of its own.
        ui.rimzise_mm->setLimits(0, 0);
    }
    ui.rimzise_mm->setValue(Get(image, circumference));
}

void ShowStartupAngle(TForm1& form, const SettingsImage& image) {
    form.ui.startupangle->setValue(Get(image, startupAngle));
}

void ShowAssistBlock(TForm1& form, const SettingsImage& image) {
    const auto fields = AccelerationFields(form.ui);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setValue(Get(image, levelAcceleration, i));
    }
    form.ui.SpinEdit_6010_14_15->setValue(Get(image, rampCurve1));
    form.ui.SpinEdit_6010_18_19->setValue(Get(image, rampCurve2));
    form.ui.SpinEdit_6010_26_27->setValue(Get(image, rampCurve3));
}

void ShowSystemBlock(TForm1& form, const SettingsImage& image) {
    Ui::TForm1& ui = form.ui;
    ui.info_vol->setText(Decimal(Get(image, ratedVoltage)));
    ui.info_cur->setText(Decimal(Get(image, maxCurrent)));
    ui.info_overvol->setText(Decimal(Get(image, overCutVoltage)));
    ui.info_lowvol->setText(Decimal(Get(image, lowCutVoltage)));
    ui.info_restorevol->setText(Decimal(Get(image, restoreVoltage)));
    ui.motor_type_d18->setText(QString::fromLatin1(
        MotorTypeText(static_cast<std::uint8_t>(Get(image, motorType))).data()));
    ui.motor_pairs_d19->setText(Decimal(Get(image, polePairs)));
    ui.motor_speed_sensor_d20->setText(Decimal(Get(image, speedSensor)));
    const auto sensor = TempSensorText(static_cast<std::uint8_t>(Get(image, tempSensor)));
    ui.motor_temp_d21->setText(QString::fromLatin1(sensor.data(), qsizetype(sensor.size())));
    // In the field's locale throughout, so the text reads back as the ratio there.
    ui.motor_rr_d22_d23->setText(
        ui.motor_rr_d22_d23->locale().toString(Get(image, reductionRatio) / 100.0, 'f', 2));
    const auto current = CurrentLevelFields(ui);
    const auto speed = SpeedLevelFields(ui);
    for (std::size_t i = 0; i < 9; ++i) {
        current[i]->setValue(Get(image, levelCurrentLimit, i));
        speed[i]->setValue(Get(image, levelSpeedLimit, i));
    }
}

void ShowBlock(TForm1& form, const SettingsImage& image, const Block& block) {
    switch (block.objectId) {
    case hardwareVersion.objectId:
        return ShowHardwareVersion(form, image);
    case softwareVersion.objectId:
        return ShowSoftwareVersion(form, image);
    case modelName.objectId:
        return ShowModelName(form, image);
    case serialNumber.objectId:
        return ShowSerialNumber(form, image);
    case speedWheelBlock.objectId:
        return ShowSpeedWheel(form, image);
    case startupAngleBlock.objectId:
        return ShowStartupAngle(form, image);
    case assistBlock.objectId:
        return ShowAssistBlock(form, image);
    case systemBlock.objectId:
        return ShowSystemBlock(form, image);
    default:
        return;
    }
}

void ShowAllBlocks(TForm1& form, const SettingsImage& image) {
    for (const Block& block : ParameterBlocks) {
        ShowBlock(form, image, block);
    }
}

void CollectSpeedWheel(TForm1& form, SettingsImage& image) {
    Ui::TForm1& ui = form.ui;
    const int kmh =
        ui.speedlimit->TypedInteger() ? ui.speedlimit->Value() : speedLimitWhenUnparsable;
    Set(image, speedLimit, EncodeSpeedLimit(ui.nospeedlimt->isChecked(), kmh));

    // An unlisted size left as shown goes back as stored, tenths beyond 9 included.
    const std::string size = ui.rimzise_inch->currentText().toStdString();
    const std::uint16_t stored = Get(image, wheelSizeCode);
    if (IsListedWheelSize(stored) || size != WheelSizeText(stored)) {
        Set(image, wheelSizeCode, EncodeWheelSize(ParseWheelSize(size)));
    }
    Set(image, circumference, Spin(ui.rimzise_mm));
    image.bytes[speedWheelBlock.lengthAt()] = static_cast<std::uint8_t>(speedWheelBlock.capacity);
}

namespace {

void StoreStartupAngle(TForm1& form, SettingsImage& image) {
    image.bytes[startupAngleBlock.lengthAt()] =
        static_cast<std::uint8_t>(startupAngleBlock.capacity);
    Set(image, startupAngle, Spin(form.ui.startupangle));
}

void OrderColumn(SettingsImage& image, const Field& column, void (*pass)(std::array<int, 9>&)) {
    std::array<int, 9> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = Get(image, column, i);
    }
    pass(levels);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Set(image, column, static_cast<std::uint16_t>(levels[i]), i);
    }
}

} // namespace

void CollectStartupAngle(TForm1& form, SettingsImage& image) {
    TSpinEdit* field = form.ui.startupangle;
    field->setValue(field->Value()); // the field shows the value brought into range
    StoreStartupAngle(form, image);
}

const std::vector<FieldValue>& EditableValues() {
    static const std::vector<FieldValue> values = [] {
        std::vector<FieldValue> all;
        for (const Field* f :
             {&speedLimit, &wheelSizeCode, &circumference, &startupAngle, &levelAcceleration,
              &rampCurve1, &rampCurve2, &rampCurve3, &levelCurrentLimit, &levelSpeedLimit}) {
            for (std::size_t i = 0; i < f->count; ++i) {
                all.push_back({f, i});
            }
        }
        return all;
    }();
    return values;
}

QWidget* FieldWidget(TForm1& form, const FieldValue& value) {
    Ui::TForm1& ui = form.ui;
    const Field* f = value.field;
    if (f == &levelAcceleration) {
        return AccelerationFields(ui)[value.index];
    }
    if (f == &levelCurrentLimit) {
        return CurrentLevelFields(ui)[value.index];
    }
    if (f == &levelSpeedLimit) {
        return SpeedLevelFields(ui)[value.index];
    }
    const std::array<std::pair<const Field*, QWidget*>, 7> single{{
        {&speedLimit, ui.speedlimit},
        {&wheelSizeCode, ui.rimzise_inch},
        {&circumference, ui.rimzise_mm},
        {&startupAngle, ui.startupangle},
        {&rampCurve1, ui.SpinEdit_6010_14_15},
        {&rampCurve2, ui.SpinEdit_6010_18_19},
        {&rampCurve3, ui.SpinEdit_6010_26_27},
    }};
    for (const auto& [field, widget] : single) {
        if (field == f) {
            return widget;
        }
    }
    return nullptr;
}

SettingsImage PreviewWrite(TForm1& form, const SettingsImage& image, bool ordered,
                           bool* wheelSizeUnreadable) {
    SettingsImage preview = image;
    try {
        CollectSpeedWheel(form, preview);
    } catch (const WheelSizeError&) {
        Set(preview, circumference, Spin(form.ui.rimzise_mm));
        if (wheelSizeUnreadable != nullptr) {
            *wheelSizeUnreadable = true;
        }
    }
    StoreStartupAngle(form, preview);
    CollectAssistBlock(form, preview);
    CollectSystemBlock(form, preview);
    if (ordered) {
        OrderColumn(preview, levelSpeedLimit, OrderLevelsDownward);
        OrderColumn(preview, levelCurrentLimit, OrderLevelsDownward);
        OrderColumn(preview, levelAcceleration, OrderLevelsUpward);
    }
    return preview;
}

void CollectAssistBlock(TForm1& form, SettingsImage& image) {
    const auto fields = AccelerationFields(form.ui);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Set(image, levelAcceleration, Spin(fields[i]) & 0xFF, i);
    }
    Set(image, rampCurve1, Spin(form.ui.SpinEdit_6010_14_15));
    Set(image, rampCurve2, Spin(form.ui.SpinEdit_6010_18_19));
    Set(image, rampCurve3, Spin(form.ui.SpinEdit_6010_26_27));
    image.bytes[assistBlock.lengthAt()] = static_cast<std::uint8_t>(assistBlock.capacity);
}

void CollectSystemBlock(TForm1& form, SettingsImage& image) {
    const auto current = CurrentLevelFields(form.ui);
    const auto speed = SpeedLevelFields(form.ui);
    for (std::size_t i = 0; i < 9; ++i) {
        Set(image, levelCurrentLimit, Spin(current[i]) & 0xFF, i);
        Set(image, levelSpeedLimit, Spin(speed[i]) & 0xFF, i);
    }
    image.bytes[systemBlock.lengthAt()] = static_cast<std::uint8_t>(systemBlock.capacity);
}
