#pragma once
// Profiles against the rules of editing: read from a file, checked, applied to a controller's
// settings as its fields take values, made from a settings image.
#include "rules/edit.h"
#include "rules/input_error.h"
#include "settings/profile.h"
#include "settings/settings_image.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rules {

// More than any profile needs; a larger file is no profile.
constexpr std::size_t kLargestProfile = 64 * 1024;

struct ProfileFile {
    std::string text;
    std::optional<InputError> error; // FileUnreadable, NotARegularFile or FileTooLarge
};
// The bytes of the profile at path (a name as the file system takes it).
ProfileFile ReadProfileFile(const QByteArray& path);

// The SHA-256 of a profile's bytes in hexadecimal, so a record names exactly the profile used.
QString Sha256Hex(std::string_view text);

struct CheckedProfile {
    settings::Profile profile;
    InputErrors errors; // of the grammar and of the rules of editing, in line order
};
// The profile in text and every error of it.
CheckedProfile CheckProfile(std::string_view text, WheelSizes sizes = WheelSizes::Listed);

struct AppliedProfile {
    settings::SettingsImage image; // the controller's settings with the profile's set
    InputErrors errors;            // in line order
};

// Sets the profile's fields on a controller's settings as ApplyAssignments takes them (a wheel
// size first, then the rest in file order), each line on its own so every error is found. A
// value that the level passes before a write would change is an error too: a profile must
// already be in order. On a blank image this checks the profile alone.
AppliedProfile ApplyProfile(const settings::SettingsImage& controller,
                            const settings::Profile& profile,
                            WheelSizes sizes = WheelSizes::Listed);

// Whether the errors are only wheel sizes outside the list, which forcing takes.
bool OnlyUnlistedWheelSizes(const InputErrors& errors);

// Where the profile is not meant for this controller: the block (model or hardware version),
// the controller's text in it and the texts the profile names. None when it is meant for it
// (or names no models and no hardware).
struct ProfileMismatch {
    const settings::Block* block;
    QString held;
    QStringList meantFor;
};
std::vector<ProfileMismatch> ProfileMismatches(const settings::Profile& profile,
                                               const settings::SettingsImage& controller);

struct MadeProfile {
    settings::Profile profile;
    InputErrors errors; // fields it cannot take (UnknownField, NotALevel), or its values refused
};
// A profile named name, meant for the image's model and hardware version, that sets the fields
// (a level column without [N] is every level) to the image's values.
MadeProfile MakeProfile(const QString& name, const settings::SettingsImage& image,
                        const QStringList& fields);

} // namespace rules
