#include "cli/report.h"

#include "settings/fields.h"

#include <QJsonArray>
#include <QStringList>

using namespace settings;

namespace cli {

namespace {

struct TextField {
    const char* caption;
    const Block& block;
};

const TextField kTexts[] = {{"Hardware version", hardwareVersion},
                            {"Software version", softwareVersion},
                            {"Model", modelName},
                            {"S/N", serialNumber}};

QString Text(const SettingsImage& image, const Block& block) {
    return QString::fromLatin1(BlockText(image, block));
}

QString SpeedLimitText(std::uint16_t stored) {
    if (stored == noSpeedLimit) {
        return QStringLiteral("no limit");
    }
    return QStringLiteral("%1.%2 km/h")
        .arg(stored / 100)
        .arg(stored % 100, 2, 10, QLatin1Char('0'));
}

QString WheelText(std::uint16_t code) {
    const QString text = QString::fromStdString(WheelSizeText(code));
    return IsListedWheelSize(code) ? text : QStringLiteral("%1 (not in the list)").arg(text);
}

QString Row(const QString& caption, const QString& value) {
    return QStringLiteral("  %1 %2\n").arg(caption, -18).arg(value);
}

QString FieldValue(const SettingsImage& image, const Field& field, std::size_t index) {
    return QString::number(Get(image, field, index));
}

QString FieldName(const Field& field, std::size_t index) {
    const QString name = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
    return field.count > 1 ? QStringLiteral("%1[%2]").arg(name).arg(index + 1) : name;
}

QJsonArray Levels(const SettingsImage& image, const Field& field) {
    QJsonArray levels;
    for (std::size_t i = 0; i < field.count; ++i) {
        levels.append(int(Get(image, field, i)));
    }
    return levels;
}

} // namespace

QString ShowText(const SettingsImage& image) {
    QString out = QStringLiteral("Controller info\n");
    for (const TextField& t : kTexts) {
        out += Row(QString::fromLatin1(t.caption), Text(image, t.block));
    }

    const auto u8 = [&](const Field& f) { return Get(image, f); };
    out += QStringLiteral("System info\n");
    out += Row("Rated voltage", QStringLiteral("%1 V").arg(u8(ratedVoltage)));
    out += Row("Max current", QStringLiteral("%1 A").arg(u8(maxCurrent)));
    out += Row("Over cut voltage", QStringLiteral("%1 V").arg(u8(overCutVoltage)));
    out += Row("Low cut voltage", QStringLiteral("%1 mV").arg(u8(lowCutVoltage)));
    out += Row("Restore voltage", QStringLiteral("%1 mV").arg(u8(restoreVoltage)));
    out += Row("Motor type",
               QStringLiteral("%1 (%2)")
                   .arg(QString::fromLatin1(MotorTypeText(std::uint8_t(u8(motorType))).data()))
                   .arg(u8(motorType)));
    out += Row("Pole pairs", QString::number(u8(polePairs)));
    out += Row("Speed sensor", QString::number(u8(speedSensor)));
    const auto sensor = TempSensorText(std::uint8_t(u8(tempSensor)));
    out += Row("Temp sensor", QStringLiteral("%1 (%2)")
                                  .arg(QString::fromLatin1(sensor.data(), qsizetype(sensor.size())))
                                  .arg(u8(tempSensor)));
    out +=
        Row("Reduction ratio", QString::fromStdString(ReductionRatioText(u8(reductionRatio), '.')));

    out += QStringLiteral("Basic settings\n");
    out += Row("Speed limit", SpeedLimitText(u8(speedLimit)));
    out += Row("Wheel size (inch)", WheelText(u8(wheelSizeCode)));
    out += Row("Circumference", QStringLiteral("%1 mm").arg(u8(circumference)));
    out += Row("Startup angle", QStringLiteral("%1 degrees").arg(u8(startupAngle)));
    out +=
        Row("Motor ramp curve",
            QStringLiteral("%1 %2 %3").arg(u8(rampCurve1)).arg(u8(rampCurve2)).arg(u8(rampCurve3)));

    out += QStringLiteral(
        "Assist levels\n  Level  Speed limit (%)  Current limit (%)  Acceleration\n");
    for (std::size_t i = 0; i < 9; ++i) {
        out += QStringLiteral("  %1  %2  %3  %4\n")
                   .arg(i + 1, 5)
                   .arg(Get(image, levelSpeedLimit, i), 15)
                   .arg(Get(image, levelCurrentLimit, i), 17)
                   .arg(Get(image, levelAcceleration, i), 12);
    }
    return out;
}

QJsonObject ShowJson(const SettingsImage& image) {
    QJsonObject json;
    for (const TextField& t : kTexts) {
        json.insert(QString::fromLatin1(t.block.name.data(), qsizetype(t.block.name.size())),
                    Text(image, t.block));
    }
    for (const Field& field : NumericFields) {
        const QString name = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
        if (field.count > 1) {
            json.insert(name, Levels(image, field));
        } else {
            json.insert(name, int(Get(image, field)));
        }
    }
    json.insert(QStringLiteral("wheelSize"),
                QString::fromStdString(WheelSizeText(Get(image, wheelSizeCode))));
    return json;
}

ImageDiff Diff(const SettingsImage& oldImage, const SettingsImage& newImage) {
    ImageDiff diff;
    std::array<bool, kImageSize> explained{};
    const auto explain = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i) {
            explained[i] = true;
        }
    };
    for (const TextField& t : kTexts) {
        const QString before = Text(oldImage, t.block);
        const QString after = Text(newImage, t.block);
        if (before != after) {
            diff.fields.append(
                {QString::fromLatin1(t.block.name.data(), qsizetype(t.block.name.size())), before,
                 after});
            explain(t.block.offset, t.block.capacity + 1);
        }
    }
    for (const Field& field : NumericFields) {
        for (std::size_t i = 0; i < field.count; ++i) {
            if (Get(oldImage, field, i) != Get(newImage, field, i)) {
                diff.fields.append({FieldName(field, i), FieldValue(oldImage, field, i),
                                    FieldValue(newImage, field, i)});
                explain(ImageOffset(field, i), field.width);
            }
        }
    }
    for (std::size_t at = 0; at < kImageSize; ++at) {
        if (oldImage.bytes[at] != newImage.bytes[at] && !explained[at]) {
            diff.carriedOffsets.append(int(at));
        }
    }
    return diff;
}

QString DiffText(const ImageDiff& diff) {
    if (diff.equal()) {
        return QStringLiteral("The settings are equal.\n");
    }
    QString out;
    if (!diff.fields.isEmpty()) {
        out += QStringLiteral("%1 %2 %3\n").arg("field", -22).arg("old", -20).arg("new");
        for (const FieldDiff& f : diff.fields) {
            out +=
                QStringLiteral("%1 %2 %3\n").arg(f.name, -22).arg(f.oldValue, -20).arg(f.newValue);
        }
    }
    if (!diff.carriedOffsets.isEmpty()) {
        QStringList offsets;
        for (int at : diff.carriedOffsets) {
            offsets.append(QString::number(at));
        }
        out += QStringLiteral("carried bytes differ at offsets: %1\n")
                   .arg(offsets.join(QStringLiteral(", ")));
    }
    return out;
}

QJsonObject DiffJson(const ImageDiff& diff) {
    QJsonArray fields;
    for (const FieldDiff& f : diff.fields) {
        fields.append(QJsonObject{{"name", f.name}, {"old", f.oldValue}, {"new", f.newValue}});
    }
    QJsonArray offsets;
    for (int at : diff.carriedOffsets) {
        offsets.append(at);
    }
    return QJsonObject{{"equal", diff.equal()}, {"fields", fields}, {"carriedOffsets", offsets}};
}

} // namespace cli
