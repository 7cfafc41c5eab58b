#pragma once
// Profiles on the command line: read from a file, checked and applied with the rules of set,
// made from a settings file.
#include "cli/edit.h"
#include "settings/profile.h"
#include "settings/settings_image.h"

#include <QString>
#include <QStringList>

namespace cli {

using ProfileErrors = std::vector<settings::ProfileError>;

// The profile in the file (a decoded argument) and every error of it, of the grammar and of the
// rules of set, in line order. Throws Failure (ExitUsage) for a file that cannot be read. When
// asked, sha256 takes the SHA-256 of the file's bytes, in hexadecimal, so a record names
// exactly the profile used.
settings::ParsedProfile CheckProfile(const QString& path, WheelSizes sizes = WheelSizes::Listed,
                                     QString* sha256 = nullptr);
// The profile in the file; throws ProfileFailure for any error.
settings::Profile ReadProfile(const QString& path, WheelSizes sizes = WheelSizes::Listed,
                              QString* sha256 = nullptr);
// Failure (ExitUsage) naming every error, one "FILE:LINE: why" line each.
[[noreturn]] void ProfileFailure(const QString& path, const ProfileErrors& errors);

struct AppliedProfile {
    settings::SettingsImage image; // the controller's settings with the profile's set
    ProfileErrors errors;          // in line order
};

// Sets the profile's fields on a controller's settings as set sets its arguments (a wheel size
// first, then the rest in file order), each line on its own so every error is found. A value
// that the window's level passes before a write would change is an error too: a profile must
// already be in order. On a blank image this checks the profile alone.
AppliedProfile ApplyProfile(const settings::SettingsImage& controller,
                            const settings::Profile& profile,
                            WheelSizes sizes = WheelSizes::Listed);

// Each setting of a profile without errors as a person reads it: "speedLimit = 25.00 km/h", and
// what it depends on in the bike it goes to, after ": " ("holds only where level 8 is at most
// 50"), when the level passes or the wheel size of that bike may refuse it.
QStringList ProfileSettingTexts(const settings::Profile& profile);

// Where the profile is not meant for this controller: the block (model or hardware version),
// the controller's text in it and the texts the profile names. None when it is meant for it
// (or names no models and no hardware), so each front end words it in its language.
struct ProfileMismatchItem {
    const settings::Block* block;
    QString held;
    QStringList meantFor;
};
std::vector<ProfileMismatchItem> ProfileMismatches(const settings::Profile& profile,
                                                   const settings::SettingsImage& controller);
// The same in English, both named; empty when it is meant for it.
QString ProfileMismatch(const settings::Profile& profile,
                        const settings::SettingsImage& controller);

// A profile named name, meant for the file's model and hardware version, that sets the fields
// (as set names them; a level column without [N] is every level) to the file's values. Throws
// Failure (ExitUsage) for a field set does not take or a value it would refuse.
settings::Profile MakeProfile(const QString& name, const settings::SettingsImage& image,
                              const QStringList& fields);

} // namespace cli
