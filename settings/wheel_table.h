#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace settings {

struct WheelSize {
    std::string_view size; // item text of the wheel-size list
    std::uint16_t minCircumference;
    std::uint16_t maxCircumference;
};

// Row number = position of the size in the wheel-size list. The minima do not rise with the
// size; each row stands alone.
inline constexpr std::array<WheelSize, 26> WheelSizeTable{{
    {"6", 445, 445},     {"7", 587, 587},      {"8", 590, 609},     {"10", 810, 876},
    {"11", 973, 992},    {"12", 914, 1137},    {"14", 1093, 1297},  {"16", 1209, 1360},
    {"17", 1322, 1367},  {"18", 1291, 1596},   {"20", 1419, 1796},  {"22", 1693, 1907},
    {"23", 1815, 1856},  {"24", 1778, 2016},   {"25", 1932, 2007},  {"26", 1881, 2510},
    {"27", 2011, 2199},  {"27.5", 2099, 2306}, {"28", 2067, 2331},  {"29", 2268, 2425},
    {"32", 2452, 2590},  {"400", 1208, 1315},  {"450", 1400, 1570}, {"600", 1699, 1899},
    {"650", 1938, 2084}, {"700", 2078, 2248},
}};

inline constexpr int kDefaultWheelRow = 15; // "26"

// Row of an exact item text, or -1 when the text is not one of the items.
constexpr int WheelRowOf(std::string_view text) {
    for (std::size_t i = 0; i < WheelSizeTable.size(); ++i) {
        if (WheelSizeTable[i].size == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace settings
