#pragma once
#include "settings/settings_image.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace cli {

// Every named field of an image, readable by a person.
QString ShowText(const settings::SettingsImage& image);
// One object keyed by the image's field names.
QJsonObject ShowJson(const settings::SettingsImage& image);

struct FieldDiff {
    QString name;
    QString oldValue;
    QString newValue;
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
