/*
 * Builds the name proposed for a saved image. The model and serial texts are read from the image,
 * passed through one character filter and joined with the date by underscores; the extension is
 * added after the join, so no underscore precedes it.
 */
#include "rules/file_names.h"

#include "settings/ascii.h"

#include <QStringList>

namespace rules {

namespace {

// The controller's bytes, one character each, kept only where every file system takes them.
QString FileNamePart(const std::string& text) {
    QString part;
    for (const char c : text) {
        const bool plain = settings::IsAsciiLetter(c) || settings::IsAsciiDigit(c) || c == '.' ||
                           c == '_' || c == '-';
        // One byte gives one character: "AB 1/2" becomes "AB_1_2".
        part += plain ? QLatin1Char(c) : QLatin1Char('_');
    }
    return part;
}

} // namespace

QString ProposedFileName(const settings::SettingsImage& image, const QDate& date) {
    QStringList parts;
    for (const settings::Block* block : {&settings::modelName, &settings::serialNumber}) {
        const QString part = FileNamePart(settings::BlockText(image, *block));
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    parts << date.toString(QStringLiteral("yyyyMMdd"));
    return parts.join(QLatin1Char('_')) + QStringLiteral(".can");
}

} // namespace rules
