#pragma once
// What can be wrong in what a person wrote: a profile, an assignment of a field, a list of
// fields. Each problem comes with its values as texts, in the order listed; each front end
// words it in its own language.
#include <cstdint>

namespace settings {

enum class InputProblem : std::uint8_t {
    // A profile file: the system's reason | - | the largest size in KiB
    FileUnreadable,
    NotARegularFile,
    FileTooLarge,
    // A profile's grammar
    NotUtf8,          // -
    UnknownSection,   // the line
    SectionTwice,     // the section's name, the line it first began on
    NotAnEntry,       // the line
    OutsideSection,   // the key
    NotAProfileKey,   // the key
    NotAFieldName,    // the key
    GivenTwice,       // the key, the line it was first given on
    EmptyName,        // -
    EmptyListItem,    // the key
    NoProfileSection, // -
    NoName,           // -
    NothingSet,       // -
    // An assignment FIELD=VALUE
    NotAnAssignment,   // -
    CommentInValue,    // -
    WrongUnit,         // the unit written, the unit to write
    OutOfRange,        // the minimum, the maximum, the unit (may be empty)
    InchesWritten,     // what was written for inches
    NotAWheelSize,     // the text
    WheelSizeTooLarge, // the largest size
    UnlistedWheelSize, // the size, the sizes of the list joined by ", "
    NoSuchLevel,       // the field, its number of levels
    NoLevels,          // the field
    ShownOnly,         // the field
    UnknownField,      // the field, the known name closest to it (may be empty)
    // A field named for a profile to be made
    NotALevel, // the field as written
    // A profile's value the level passes before a write would change, against the one below
    OutOfOrder, // the value they would make
};

} // namespace settings
