/*
 * Asks fontconfig for its best match to the family and reads the hinting flag off that match. The
 * pattern and the match are owned here, and each is destroyed before its result is judged or
 * returned.
 */
#include "platform/widgets/font_hinting.h"

#include <QByteArray>

#include <fontconfig/fontconfig.h>

std::optional<bool> platform::ConfiguredHinting(const QString& family, double pixelSize) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return std::nullopt;
    }
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    if (pixelSize > 0) {
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    }
    // FcFontMatch needs both substitutions first: the configuration's rules, then defaults for
    // what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match carries the settings the configuration gives the font found.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return std::nullopt;
    }
    // A font found in its place is configured for itself, not for the family asked for.
    bool found = false;
    FcChar8* matched = nullptr;
    // A font can carry several family names, so each is tried until one equals the request.
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch;
         ++i) {
        found = QString::fromUtf8(reinterpret_cast<const char*>(matched))
                    .compare(family, Qt::CaseInsensitive) == 0;
    }
    FcBool hinting = FcTrue;
    // Without FcResultMatch the FcTrue above is never reported.
    const bool said = found && FcPatternGetBool(match, FC_HINTING, 0, &hinting) == FcResultMatch;
    FcPatternDestroy(match);
    return said ? std::optional<bool>(hinting != FcFalse) : std::nullopt;
}
