/*
 * Reads the text of a profile into its name, lists and settings, and writes such a profile back as
 * text. The parser goes through the text once, line by line, carrying the current section and two
 * maps that remember where each section and key first stood. A bad line adds an error and the
 * reading goes on, so one run reports the problems of many lines. Field names are checked for form
 * only and brought to one spelling, which lets the key map catch duplicates.
 */
#include "settings/profile.h"

#include "settings/ascii.h"

#include <cstdint>
#include <map>
#include <optional>

namespace settings {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The last search always finds something, since a non-blank exists at first. For " a b " first
    // is 1 and the last is 3, giving 3 characters, "a b".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The lead byte tells how many continuation bytes follow, and each adds six bits to the code: C3
// A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9. A NUL byte is refused although UTF-8 allows it.
// Empty text passes.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c == 0) {
            return false;
        } else if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last byte needed is at i + more, so this also keeps the loop below inside the text.
        if (i + more >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
        constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by the number of continuation bytes. C0 80 decodes to 0, below the
        // 0x80 a two-byte form must reach, and is refused.
        if (code < kSmallest[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

// "name" or "name[N]" with the level's leading zeros dropped; nullopt for any other form.
std::optional<std::string> FieldName(std::string_view text) {
    std::size_t i = 0;
    if (text.empty() || !IsAsciiLetter(text[0])) {
        return std::nullopt;
    }
    while (i < text.size() && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]))) {
        ++i;
    }
    std::string name(text.substr(0, i));
    if (i == text.size()) {
        return name;
    }
    if (text[i] != '[' || text.back() != ']') {
        return std::nullopt;
    }
    // For "levelSpeedLimit[09]" the bracket is at 15 and the size is 19, so 19 - 15 - 2 = 2
    // characters remain: "09". The length cannot wrap, as '[' and ']' are two different characters
    // here.
    std::string_view level = text.substr(i + 1, text.size() - i - 2);
    // Counted before zeros are dropped: "[009]" passes, "[0009]" does not.
    if (level.empty() || level.size() > 3) {
        return std::nullopt;
    }
    for (const char c : level) {
        if (!IsAsciiDigit(c)) {
            return std::nullopt;
        }
    }
    // The last digit stays, so "000" becomes "0". With one spelling per level, "[09]" and "[9]"
    // are the same key to the duplicate check.
    while (level.size() > 1 && level[0] == '0') {
        level.remove_prefix(1);
    }
    return name + '[' + std::string(level) + ']';
}

// "a, b ,c" as its texts; an empty text among them is an error.
std::optional<std::vector<std::string>> List(std::string_view text) {
    std::vector<std::string> items;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos and the rest of the text is taken. An empty value or a
        // trailing comma therefore ends in an empty item and fails the whole list.
        const std::string_view item = Trimmed(text.substr(0, comma));
        if (item.empty()) {
            return std::nullopt;
        }
        items.emplace_back(item);
        if (comma == std::string_view::npos) {
            return items;
        }
        text.remove_prefix(comma + 1);
    }
}

} // namespace

// The profile returned holds whatever could be read even when there are errors, so a caller has to
// look at errors before using it.
ParsedProfile ParseProfile(std::string_view text) {
    ParsedProfile parsed;
    Profile& profile = parsed.profile;
    const auto error = [&](int line, InputProblem problem, std::vector<std::string> values = {}) {
        parsed.errors.push_back({line, problem, std::move(values)});
    };
    // A byte order mark would otherwise become part of the first line and hide its '[' or '#'.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    enum class Section { None, Profile, Settings };
    Section section = Section::None;
    std::map<std::string, int> sectionLines; // name -> line it began on
    std::map<std::string, int> keyLines;     // "profile:name", "settings:speedLimit" -> line
    int profileLine = 0;
    int line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Removing the newline too makes each turn shorten the text, so the loop ends whether or
        // not the last line has one.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        if (!IsUtf8(raw)) {
            error(line, InputProblem::NotUtf8);
            continue;
        }
        const std::string_view content = Trimmed(raw);
        if (content.empty() || content[0] == '#' || content[0] == ';') {
            continue;
        }
        if (content[0] == '[') {
            const std::string_view name =
                content.back() == ']' ? Trimmed(content.substr(1, content.size() - 2)) : "";
            if (name != "profile" && name != "settings") {
                error(line, InputProblem::UnknownSection, {std::string(content)});
                // Leaving the earlier section in force would file the entries below under the
                // wrong one.
                section = Section::None;
                continue;
            }
            // emplace keeps the first line number when the name is already there, which is what
            // the error reports. The entries of a repeated section are still read.
            const auto [first, isNew] = sectionLines.emplace(std::string(name), line);
            if (!isNew) {
                error(line, InputProblem::SectionTwice,
                      {std::string(name), std::to_string(first->second)});
            }
            section = name == "profile" ? Section::Profile : Section::Settings;
            if (section == Section::Profile && profileLine == 0) {
                profileLine = line;
            }
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them.
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) {
            error(line, InputProblem::NotAnEntry, {std::string(content)});
            continue;
        }
        const std::string_view key = Trimmed(content.substr(0, equals));
        const std::string_view value = Trimmed(content.substr(equals + 1));
        if (section == Section::None) {
            if (sectionLines.empty()) {
                error(line, InputProblem::OutsideSection, {std::string(key)});
            }
            // Below an unknown section: that section's error says it.
            continue;
        }
        std::string name;
        if (section == Section::Profile) {
            if (key != "name" && key != "models" && key != "hardware") {
                error(line, InputProblem::NotAProfileKey, {std::string(key)});
                continue;
            }
            name = key;
        } else {
            const std::optional<std::string> field = FieldName(key);
            if (!field) {
                error(line, InputProblem::NotAFieldName, {std::string(key)});
                continue;
            }
            name = *field;
        }
        // The prefix keeps the profile's own "name" apart from a settings field that happens to be
        // called the same.
        const std::string id = (section == Section::Profile ? "profile:" : "settings:") + name;
        // The key is recorded before its value is checked. An empty name thus gives EmptyName
        // alone, without NoName at the end, and of two equal keys the first one counts.
        const auto [first, isNew] = keyLines.emplace(id, line);
        if (!isNew) {
            error(line, InputProblem::GivenTwice, {name, std::to_string(first->second)});
            continue;
        }
        if (section == Section::Settings) {
            profile.settings.push_back({line, name, std::string(value)});
        } else if (name == "name") {
            if (value.empty()) {
                error(line, InputProblem::EmptyName);
            }
            profile.name = value;
        } else {
            const auto items = List(value);
            if (!items) {
                error(line, InputProblem::EmptyListItem, {name});
                continue;
            }
            (name == "models" ? profile.models : profile.hardware) = *items;
        }
    }
    if (!sectionLines.contains("profile")) {
        error(0, InputProblem::NoProfileSection);
    } else if (!keyLines.contains("profile:name")) {
        error(profileLine, InputProblem::NoName);
    }
    // Reported only when nothing else is wrong, since a refused line may be the reason that no
    // setting was stored.
    if (profile.settings.empty() && parsed.errors.empty()) {
        error(0, InputProblem::NothingSet);
    }
    return parsed;
}

// Empty lists are left out altogether, because "models = " would come back from ParseProfile as an
// EmptyListItem error. The settings keep their order, but their line numbers are not written.
std::string ProfileText(const Profile& profile) {
    const auto joined = [](const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& item : items) {
            text += (text.empty() ? "" : ", ") + item;
        }
        return text;
    };
    std::string text = "[profile]\nname = " + profile.name + "\n";
    if (!profile.models.empty()) {
        text += "models = " + joined(profile.models) + "\n";
    }
    if (!profile.hardware.empty()) {
        text += "hardware = " + joined(profile.hardware) + "\n";
    }
    text += "\n[settings]\n";
    for (const ProfileSetting& setting : profile.settings) {
        text += setting.name + " = " + setting.value + "\n";
    }
    return text;
}

} // namespace settings
