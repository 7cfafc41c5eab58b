#include "ui/codecs.h"

#include "platform/widgets/spin_edit.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"
#include "ui_TForm1.h"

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

void ApplyWheelLimits(Ui::TForm1& ui, int row) {
    if (row < 0 || row >= static_cast<int>(settings::WheelSizeTable.size())) {
        return;
    }
    const auto& size = settings::WheelSizeTable[static_cast<std::size_t>(row)];
    TSpinEdit& mm = *ui.rimzise_mm;
    mm.setLimits(size.minCircumference, size.maxCircumference);
    // The limits alone leave the shown value as it is; pull it in explicitly. With equal limits
    // (no limits) this still sets the row's single value.
    if (mm.value() < size.minCircumference) {
        mm.setValue(size.minCircumference);
    }
    if (mm.value() > size.maxCircumference) {
        mm.setValue(size.maxCircumference);
    }
}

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

void ShowHardwareVersion(Ui::TForm1& ui, const SettingsImage& image) {
    ShowText(ui.info_hardware, image, hardwareVersion);
}

void ShowSoftwareVersion(Ui::TForm1& ui, const SettingsImage& image) {
    ShowText(ui.info_software, image, softwareVersion);
}

void ShowModelName(Ui::TForm1& ui, const SettingsImage& image) {
    ShowText(ui.info_model, image, modelName);
}

void ShowSerialNumber(Ui::TForm1& ui, const SettingsImage& image) {
    ShowText(ui.info_sn, image, serialNumber);
}

void ShowSpeedWheel(Ui::TForm1& ui, const SettingsImage& image) {
    const auto kmh = SpeedLimitKmh(Get(image, speedLimit));
    ui.speedlimit->setValue(kmh ? *kmh : speedLimitRange.maximum);
    ui.nospeedlimt->setChecked(!kmh);

    const std::uint16_t code = Get(image, wheelSizeCode);
    const QString size = QString::fromStdString(WheelSizeText(code));
    const int row = ui.rimzise_inch->findText(size, Qt::MatchExactly);
    ui.rimzise_inch->setCurrentIndex(row);
    ui.rimzise_inch->setEditText(size);
    if (row >= 0) {
        ApplyWheelLimits(ui, row);
    } else {
        // A size of no list row has no circumference range of its own.
        ui.rimzise_mm->setLimits(0, 0);
    }
    ui.rimzise_mm->setValue(Get(image, circumference));
}

void ShowStartupAngle(Ui::TForm1& ui, const SettingsImage& image) {
    ui.startupangle->setValue(Get(image, startupAngle));
}

void ShowAssistBlock(Ui::TForm1& ui, const SettingsImage& image) {
    const auto fields = AccelerationFields(ui);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setValue(Get(image, levelAcceleration, i));
    }
    ui.SpinEdit_6010_14_15->setValue(Get(image, rampCurve1));
    ui.SpinEdit_6010_18_19->setValue(Get(image, rampCurve2));
    ui.SpinEdit_6010_26_27->setValue(Get(image, rampCurve3));
}

void ShowSystemBlock(Ui::TForm1& ui, const SettingsImage& image) {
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

void ShowBlock(Ui::TForm1& ui, const SettingsImage& image, const Block& block) {
    switch (block.objectId) {
    case hardwareVersion.objectId:
        return ShowHardwareVersion(ui, image);
    case softwareVersion.objectId:
        return ShowSoftwareVersion(ui, image);
    case modelName.objectId:
        return ShowModelName(ui, image);
    case serialNumber.objectId:
        return ShowSerialNumber(ui, image);
    case speedWheelBlock.objectId:
        return ShowSpeedWheel(ui, image);
    case startupAngleBlock.objectId:
        return ShowStartupAngle(ui, image);
    case assistBlock.objectId:
        return ShowAssistBlock(ui, image);
    case systemBlock.objectId:
        return ShowSystemBlock(ui, image);
    default:
        return;
    }
}

void ShowAllBlocks(Ui::TForm1& ui, const SettingsImage& image) {
    for (const Block& block : ParameterBlocks) {
        ShowBlock(ui, image, block);
    }
}

void CollectSpeedWheel(Ui::TForm1& ui, SettingsImage& image) {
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

void StoreStartupAngle(Ui::TForm1& ui, SettingsImage& image) {
    image.bytes[startupAngleBlock.lengthAt()] =
        static_cast<std::uint8_t>(startupAngleBlock.capacity);
    Set(image, startupAngle, Spin(ui.startupangle));
}

} // namespace

void CollectStartupAngle(Ui::TForm1& ui, SettingsImage& image) {
    TSpinEdit* field = ui.startupangle;
    field->setValue(field->Value()); // the field shows the value brought into range
    StoreStartupAngle(ui, image);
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

QWidget* FieldWidget(Ui::TForm1& ui, const FieldValue& value) {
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

SettingsImage PreviewWrite(Ui::TForm1& ui, const SettingsImage& image, bool ordered,
                           bool* wheelSizeUnreadable) {
    SettingsImage preview = image;
    try {
        CollectSpeedWheel(ui, preview);
    } catch (const WheelSizeError&) {
        Set(preview, circumference, Spin(ui.rimzise_mm));
        if (wheelSizeUnreadable != nullptr) {
            *wheelSizeUnreadable = true;
        }
    }
    StoreStartupAngle(ui, preview);
    CollectAssistBlock(ui, preview);
    CollectSystemBlock(ui, preview);
    if (ordered) {
        OrderLevelColumns(preview);
    }
    return preview;
}

void CollectAssistBlock(Ui::TForm1& ui, SettingsImage& image) {
    const auto fields = AccelerationFields(ui);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Set(image, levelAcceleration, Spin(fields[i]) & 0xFF, i);
    }
    Set(image, rampCurve1, Spin(ui.SpinEdit_6010_14_15));
    Set(image, rampCurve2, Spin(ui.SpinEdit_6010_18_19));
    Set(image, rampCurve3, Spin(ui.SpinEdit_6010_26_27));
    image.bytes[assistBlock.lengthAt()] = static_cast<std::uint8_t>(assistBlock.capacity);
}

void CollectSystemBlock(Ui::TForm1& ui, SettingsImage& image) {
    const auto current = CurrentLevelFields(ui);
    const auto speed = SpeedLevelFields(ui);
    for (std::size_t i = 0; i < 9; ++i) {
        Set(image, levelCurrentLimit, Spin(current[i]) & 0xFF, i);
        Set(image, levelSpeedLimit, Spin(speed[i]) & 0xFF, i);
    }
    image.bytes[systemBlock.lengthAt()] = static_cast<std::uint8_t>(systemBlock.capacity);
}
