#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Every completed read is kept as "Temp<YYYYMMDD hhmmss>.can" in local time, with a suffix
// before the extension when that name is taken.
std::string AutomaticCopyStem(int year, int month, int day, int hour, int minute, int second);

// "2026-12-15 07:30:12" for a file name that starts like an automatic copy's; nullopt otherwise.
std::optional<std::string> AutomaticCopyTime(std::string_view name);

} // namespace settings
