#pragma once
#include <array>

namespace rules {

// A caption that follows the language: the designer name of its label or button in the window
// and both texts. The window sets them by name; the settings sheet prints them.
struct Caption {
    const char* widget;
    const char* english;
    const char* chinese;
};
const std::array<Caption, 25>& CaptionTable();

} // namespace rules
