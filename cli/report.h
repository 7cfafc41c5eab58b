#pragma once
#include "settings/compare.h"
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

using ImageDiff = settings::ImageDifference;

ImageDiff Diff(const settings::SettingsImage& oldImage, const settings::SettingsImage& newImage);
QString DiffText(const ImageDiff& diff);
QJsonObject DiffJson(const ImageDiff& diff);

} // namespace cli
