#include "cli/report.h"

#include "cli/escape.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>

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

QString Name(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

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

QJsonArray Levels(const SettingsImage& image, const Field& field) {
    QJsonArray levels;
    for (std::size_t i = 0; i < field.count; ++i) {
        levels.append(int(Get(image, field, i)));
    }
    return levels;
}

bool Is(const Field& field, const Field& other) {
    return field.objectId == other.objectId && field.offset == other.offset;
}

} // namespace

QString FieldName(const Field& field, std::size_t index) {
    const QString name = Name(field.name);
    return field.count > 1 ? QStringLiteral("%1[%2]").arg(name).arg(index + 1) : name;
}

QString FieldText(const SettingsImage& image, const Field& field, std::size_t index) {
    const std::uint16_t value = Get(image, field, index);
    const auto unit = [&](const char* text) {
        return QStringLiteral("%1 %2").arg(value).arg(QLatin1String(text));
    };
    if (Is(field, speedLimit)) {
        return SpeedLimitText(value);
    }
    if (Is(field, wheelSizeCode)) {
        return WheelText(value);
    }
    if (Is(field, circumference)) {
        return unit("mm");
    }
    if (Is(field, startupAngle)) {
        return unit("degrees");
    }
    if (Is(field, ratedVoltage) || Is(field, overCutVoltage)) {
        return unit("V");
    }
    if (Is(field, maxCurrent)) {
        return unit("A");
    }
    if (Is(field, lowCutVoltage) || Is(field, restoreVoltage)) {
        return unit("mV");
    }
    if (Is(field, motorType)) {
        return QStringLiteral("%1 (%2)")
            .arg(QString::fromLatin1(MotorTypeText(std::uint8_t(value)).data()))
            .arg(value);
    }
    if (Is(field, tempSensor)) {
        const auto sensor = TempSensorText(std::uint8_t(value));
        return QStringLiteral("%1 (%2)")
            .arg(QString::fromLatin1(sensor.data(), qsizetype(sensor.size())))
            .arg(value);
    }
    if (Is(field, reductionRatio)) {
        return QString::fromStdString(ReductionRatioText(value, '.'));
    }
    if (Is(field, levelSpeedLimit) || Is(field, levelCurrentLimit)) {
        return unit("%");
    }
    return QString::number(value);
}

QString ShowText(const SettingsImage& image) {
    QString out = QStringLiteral("Controller info\n");
    for (const TextField& t : kTexts) {
        out += Row(QString::fromLatin1(t.caption), EscapeControls(Text(image, t.block)));
    }

    const auto show = [&](const Field& f) { return FieldText(image, f); };
    out += QStringLiteral("System info\n");
    out += Row("Rated voltage", show(ratedVoltage));
    out += Row("Max current", show(maxCurrent));
    out += Row("Over cut voltage", show(overCutVoltage));
    out += Row("Low cut voltage", show(lowCutVoltage));
    out += Row("Restore voltage", show(restoreVoltage));
    out += Row("Motor type", show(motorType));
    out += Row("Pole pairs", show(polePairs));
    out += Row("Speed sensor", show(speedSensor));
    out += Row("Temp sensor", show(tempSensor));
    out += Row("Reduction ratio", show(reductionRatio));

    out += QStringLiteral("Basic settings\n");
    out += Row("Speed limit", show(speedLimit));
    out += Row("Wheel size (inch)", show(wheelSizeCode));
    out += Row("Circumference", show(circumference));
    out += Row("Startup angle", show(startupAngle));
    out +=
        Row("Motor ramp curve",
            QStringLiteral("%1 %2 %3").arg(show(rampCurve1), show(rampCurve2), show(rampCurve3)));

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
        json.insert(Name(t.block.name), Text(image, t.block));
    }
    for (const Field& field : NumericFields) {
        if (field.count > 1) {
            json.insert(Name(field.name), Levels(image, field));
        } else {
            json.insert(Name(field.name), int(Get(image, field)));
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
        std::fill_n(explained.begin() + from, count, true);
    };
    for (const TextField& t : kTexts) {
        const QString before = Text(oldImage, t.block);
        const QString after = Text(newImage, t.block);
        if (before != after) {
            diff.fields.append(
                {Name(t.block.name), EscapeControls(before), EscapeControls(after), before, after});
            explain(t.block.offset, t.block.capacity + 1);
        }
    }
    for (const Field& field : NumericFields) {
        for (std::size_t i = 0; i < field.count; ++i) {
            const int before = Get(oldImage, field, i);
            const int after = Get(newImage, field, i);
            if (before != after) {
                diff.fields.append({FieldName(field, i), FieldText(oldImage, field, i),
                                    FieldText(newImage, field, i), before, after});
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
        qsizetype nameWidth = 22;
        qsizetype oldWidth = 20;
        for (const FieldDiff& f : diff.fields) {
            nameWidth = std::max(nameWidth, f.name.size());
            oldWidth = std::max(oldWidth, f.oldValue.size());
        }
        const auto line = [&](const QString& name, const QString& before, const QString& after) {
            return QStringLiteral("%1 %2 %3\n")
                .arg(name, -int(nameWidth))
                .arg(before, -int(oldWidth))
                .arg(after);
        };
        out += line("field", "old", "new");
        for (const FieldDiff& f : diff.fields) {
            out += line(f.name, f.oldValue, f.newValue);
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
        fields.append(QJsonObject{{"name", f.name}, {"old", f.oldJson}, {"new", f.newJson}});
    }
    QJsonArray offsets;
    for (int at : diff.carriedOffsets) {
        offsets.append(at);
    }
    return QJsonObject{{"equal", diff.equal()}, {"fields", fields}, {"carriedOffsets", offsets}};
}

} // namespace cli
