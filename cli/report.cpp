#include "cli/report.h"

#include "cli/escape.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>

using namespace settings;

namespace cli {

namespace {

QString Text(const SettingsImage& image, const Block& block) {
    return QString::fromLatin1(BlockText(image, block));
}

QString Caption(std::string_view caption, int number = 0) {
    QString text = Latin1(caption);
    return number == 0 ? text : text + QLatin1Char(' ') + QString::number(number);
}

QString Row(const QString& caption, const QString& value) {
    return QStringLiteral("  %1 %2\n").arg(caption, -28).arg(value);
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
    for (const TextField& t : TextFields) {
        out += Row(Latin1(t.caption), EscapeControls(Text(image, t.block)));
    }
    const auto single = [&](bool systemInfo) {
        for (const Field& f : NumericFields) {
            if (f.count == 1 && (f.block == &systemBlock) == systemInfo) {
                out += Row(Caption(f.caption, f.ordinal),
                           QString::fromStdString(FieldValueText(image, {&f, 0})));
            }
        }
    };
    out += QStringLiteral("System info\n");
    single(true);
    out += QStringLiteral("Basic settings\n");
    single(false);

    const std::array<const Field*, 3> levels{&levelSpeedLimit, &levelCurrentLimit,
                                             &levelAcceleration};
    out += QStringLiteral("Assist levels\n  Level");
    for (const Field* f : levels) {
        out += QStringLiteral("  ") + Latin1(f->caption);
    }
    out += QLatin1Char('\n');
    for (std::size_t i = 0; i < 9; ++i) {
        out += QStringLiteral("  %1").arg(i + 1, 5);
        for (const Field* f : levels) {
            out += QStringLiteral("  %1").arg(Get(image, *f, i), int(f->caption.size()));
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QJsonObject ShowJson(const SettingsImage& image) {
    QJsonObject json;
    for (const TextField& t : TextFields) {
        json.insert(Latin1(t.block.name), Text(image, t.block));
    }
    for (const Field& field : NumericFields) {
        if (field.count > 1) {
            json.insert(Latin1(field.name), Levels(image, field));
        } else {
            json.insert(Latin1(field.name), int(Get(image, field)));
        }
    }
    json.insert(QStringLiteral("wheelSize"),
                QString::fromStdString(WheelSizeText(Get(image, wheelSizeCode))));
    return json;
}

ImageDiff Diff(const SettingsImage& oldImage, const SettingsImage& newImage) {
    return CompareImages(oldImage, newImage);
}

QString DiffText(const ImageDiff& diff) {
    if (diff.equal()) {
        return QStringLiteral("The settings are equal.\n");
    }
    QString out;
    // Texts from the controller are shown with their control characters escaped.
    const auto shown = [](const Difference& d, const std::string& value) {
        return d.textBlock != nullptr ? EscapeControls(QString::fromLatin1(value))
                                      : QString::fromStdString(value);
    };
    if (!diff.values.empty()) {
        qsizetype nameWidth = 22;
        qsizetype oldWidth = 20;
        for (const Difference& d : diff.values) {
            nameWidth = std::max(nameWidth, qsizetype(d.name.size()));
            oldWidth = std::max(oldWidth, shown(d, d.oldText).size());
        }
        const auto line = [&](const QString& name, const QString& before, const QString& after) {
            return QStringLiteral("%1 %2 %3\n")
                .arg(name, -int(nameWidth))
                .arg(before, -int(oldWidth))
                .arg(after);
        };
        out += line("field", "old", "new");
        for (const Difference& d : diff.values) {
            out += line(QString::fromStdString(d.name), shown(d, d.oldText), shown(d, d.newText));
        }
    }
    if (!diff.carriedOffsets.empty()) {
        QStringList offsets;
        for (const std::size_t at : diff.carriedOffsets) {
            offsets.append(QString::number(at));
        }
        out += QStringLiteral("carried bytes differ at offsets: %1\n")
                   .arg(offsets.join(QStringLiteral(", ")));
    }
    return out;
}

QJsonObject DiffJson(const ImageDiff& diff) {
    // The same types as ShowJson: texts as strings, the wheel size as its text, numbers as
    // stored.
    const auto value = [](const Difference& d, const std::string& text, std::uint16_t number) {
        if (d.value.field == &wheelSizeCode) {
            return QJsonValue(QString::fromStdString(WheelSizeText(number)));
        }
        return d.textBlock != nullptr ? QJsonValue(QString::fromLatin1(text))
                                      : QJsonValue(int(number));
    };
    QJsonArray fields;
    for (const Difference& d : diff.values) {
        fields.append(QJsonObject{{"name", QString::fromStdString(d.name)},
                                  {"old", value(d, d.oldText, d.oldNumber)},
                                  {"new", value(d, d.newText, d.newNumber)}});
    }
    QJsonArray offsets;
    for (const std::size_t at : diff.carriedOffsets) {
        offsets.append(int(at));
    }
    return QJsonObject{{"equal", diff.equal()}, {"fields", fields}, {"carriedOffsets", offsets}};
}

} // namespace cli
