/*
 * Formats a local time into the stem of a file name and turns such a name back into readable text.
 * Both directions share one prefix and the same fixed widths, so a change to the format needs the
 * matching offsets changed.
 */
#include "settings/automatic_copy.h"

#include "settings/ascii.h"

#include <algorithm>
#include <cstdio>

namespace settings {

namespace {

constexpr std::string_view kPrefix = "Temp";

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

} // namespace

std::string AutomaticCopyStem(int year, int month, int day, int hour, int minute, int second) {
    char stem[48];
    std::snprintf(stem, sizeof stem, "%.*s%04d%02d%02d %02d%02d%02d", int(kPrefix.size()),
                  kPrefix.data(), year, month, day, hour, minute, second);
    return stem;
}

std::optional<std::string> AutomaticCopyTime(std::string_view name) {
    const std::size_t date = kPrefix.size();
    const std::size_t time = date + 9;
    // The date starts at 4, the space is at 12 and the time starts at 13, so 19 characters are
    // needed. The length is tested first because the later tests index into the name; anything
    // after the time is ignored.
    if (name.size() < time + 6 || name.substr(0, date) != kPrefix || name[date + 8] != ' ' ||
        !AllDigits(name.substr(date, 8)) || !AllDigits(name.substr(time, 6))) {
        return std::nullopt;
    }
    std::string text(name.substr(date, 4));
    text.append("-").append(name.substr(date + 4, 2)).append("-").append(name.substr(date + 6, 2));
    text.append(" ").append(name.substr(time, 2)).append(":").append(name.substr(time + 2, 2));
    text.append(":").append(name.substr(time + 4, 2));
    return text;
}

} // namespace settings
