#pragma once
// The character classes of the files and profiles, which are ASCII whatever the locale
// (<cctype> follows the locale).

namespace settings {

inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace settings
