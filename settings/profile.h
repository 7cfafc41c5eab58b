#pragma once
// A profile: a few settings meant for many controllers, in a small UTF-8 text file a person
// writes and keeps under version control:
//
//   # comment (a line whose first character is # or ;)
//   [profile]
//   name = EU 25 km/h, 27.5 inch
//   models = VT-500M, VT-750M      (optional: the controllers it is meant for)
//   hardware = HW-V2.1             (optional)
//   [settings]
//   speedLimit = 25
//   levelSpeedLimit[9] = 100
//
// This is the grammar only; what a field takes is decided by the rules of editing (rules/).
#include "settings/input_problem.h"

#include <string>
#include <string_view>
#include <vector>

namespace settings {

// One "FIELD = VALUE" line of [settings].
struct ProfileSetting {
    int line = 0;
    std::string name;  // "speedLimit", "levelSpeedLimit[3]" (the level without leading zeros)
    std::string value; // the text after '=', blanks around it removed
};

struct Profile {
    std::string name;
    std::vector<std::string> models;      // empty: any model
    std::vector<std::string> hardware;    // empty: any hardware version
    std::vector<ProfileSetting> settings; // in file order
};

struct ProfileError {
    int line = 0; // 0: the file as a whole
    InputProblem problem;
    std::vector<std::string> values; // as the problem lists them, UTF-8
};

struct ParsedProfile {
    Profile profile;
    std::vector<ProfileError> errors; // every one found, by line
};

ParsedProfile ParseProfile(std::string_view text);

// The text of a profile as ParseProfile reads it back.
std::string ProfileText(const Profile& profile);

} // namespace settings
