/*
 * Turns hinting off only on an explicit no; an empty answer compares unequal to false.
 */
#include "platform/widgets/font_hinting.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

QFont platform::HintedAsConfigured(QFont font) {
    if (font.hintingPreference() != QFont::PreferDefaultHinting) {
        return font;
    }
    // The family text is drawn in is the first one installed.
    for (const QString& family : font.families()) {
        if (QFontDatabase::hasFamily(family)) {
            // pixelSize() is -1 for a font sized in points, which max() makes 0, any size.
            if (ConfiguredHinting(family, std::max(0, font.pixelSize())) == false) {
                font.setHintingPreference(QFont::PreferNoHinting);
            }
            break;
        }
    }
    return font;
}
