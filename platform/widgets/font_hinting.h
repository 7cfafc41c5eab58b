#pragma once
#include <QFont>
#include <QString>

#include <optional>

namespace platform {

// Whether the system's font configuration hints `family` at this size (pixels; 0 for any);
// nothing where it does not say or the family is not installed. Implemented per platform.
std::optional<bool> ConfiguredHinting(const QString& family, double pixelSize);

// The font with the hinting its family is configured for. Qt takes the hint style the system
// gives a font but not whether to hint it at all, so a font configured unhinted (as the package of
// the Chinese font the window falls back to configures it) was hinted anyway: drawn other than
// every other program draws it, and at the cost of the hinter studying the whole font. A hinting
// the caller chose stands.
QFont HintedAsConfigured(QFont font);

} // namespace platform
