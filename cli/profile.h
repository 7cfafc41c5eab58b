#pragma once
// Profiles on the command line: read from a file or standard input, their errors in English,
// their settings as a person reads them.
#include "cli/edit.h"
#include "rules/profile.h"

#include <QString>
#include <QStringList>

namespace cli {

using rules::AppliedProfile;
using rules::ApplyProfile;

// The profile in the file (a decoded argument, "-" for standard input) and every error of it,
// in line order. Throws Failure (ExitUsage) for a file that cannot be read. When asked, sha256
// takes the SHA-256 of the file's bytes.
rules::CheckedProfile CheckProfile(const QString& path, WheelSizes sizes = WheelSizes::Listed,
                                   QString* sha256 = nullptr);
// The profile in the file; throws ProfileFailure for any error.
settings::Profile ReadProfile(const QString& path, WheelSizes sizes = WheelSizes::Listed,
                              QString* sha256 = nullptr);
// Failure (ExitUsage) naming every error, one "FILE:LINE: why" line each.
[[noreturn]] void ProfileFailure(const QString& path, const rules::InputErrors& errors);

// Each setting of a profile without errors as a person reads it: "speedLimit = 25.00 km/h", and
// what it depends on in the bike it goes to, after ": " ("holds only where level 8 is at most
// 50"), when the level passes or the wheel size of that bike may refuse it.
QStringList ProfileSettingTexts(const settings::Profile& profile);

// Where the profile is not meant for this controller, both named; empty when it is meant for it.
QString ProfileMismatch(const settings::Profile& profile,
                        const settings::SettingsImage& controller);

// rules::MakeProfile; Failure (ExitUsage) for a field it cannot take or a value refused.
settings::Profile MakeProfile(const QString& name, const settings::SettingsImage& image,
                              const QStringList& fields);

} // namespace cli
