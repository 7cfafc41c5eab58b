#pragma once
#include "settings/fields.h"
#include "settings/settings_image.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace cli {

// Every named field of an image, readable by a person. Texts from the image have their control
// characters escaped.
QString ShowText(const settings::SettingsImage& image);
// One object keyed by the image's field names: texts as strings, numbers as stored.
QJsonObject ShowJson(const settings::SettingsImage& image);

// One value as ShowText shows it, with its unit: "25.00 km/h", "90 degrees", "40 %".
QString FieldText(const settings::SettingsImage& image, const settings::Field& field,
                  std::size_t index = 0);
// "levelSpeedLimit[3]" for level 3, the plain name for a single value.
QString FieldName(const settings::Field& field, std::size_t index = 0);

struct FieldDiff {
    QString name;
    QString oldValue; // as ShowText shows it
    QString newValue;
    QJsonValue oldJson; // as ShowJson gives it
    QJsonValue newJson;
};

struct ImageDiff {
    QList<FieldDiff> fields;
    QList<int> carriedOffsets; // differing bytes that no listed field explains
    bool equal() const { return fields.isEmpty() && carriedOffsets.isEmpty(); }
};

ImageDiff Diff(const settings::SettingsImage& oldImage, const settings::SettingsImage& newImage);
QString DiffText(const ImageDiff& diff);
QJsonObject DiffJson(const ImageDiff& diff);

} // namespace cli
