#pragma once
// What a listing asks of the system about one file; listing_posix.cpp answers.
#include "settings/settings_image.h"

#include <cstddef>
#include <ctime>
#include <string>

namespace settings {

// The four texts lie before every other block.
inline constexpr std::size_t kListedBytes = serialNumber.end();
static_assert(hardwareVersion.offset == 0 && modelName.end() < kListedBytes &&
              softwareVersion.end() < kListedBytes);

// Reads the first kListedBytes bytes of the settings file at path into image, and the time of
// its last change, without waiting for anything: a FIFO or device is refused before a byte is
// read. Returns why the file is no settings file, empty when it is one.
std::string ReadListedBytes(const std::string& path, SettingsImage& image, std::time_t& changed);

// "YYYY-MM-DD hh:mm:ss" in local time.
std::string LocalTime(std::time_t seconds);

} // namespace settings
