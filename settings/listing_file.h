#pragma once
// What a listing asks of the system; listing_posix.cpp answers.
#include "settings/settings_image.h"

#include <ctime>
#include <functional>
#include <string>

namespace settings {

// What the system tells of a path (links followed) before it is read.
struct PathLook {
    int error = 0; // the system's error number, 0 when the path could be looked at
    bool folder = false;
    std::time_t changed = 0; // the time of the last change
};
PathLook LookAt(const std::string& path);

// Calls found with the name of each entry of folder and whether the folder says it is a
// regular file. Returns the system's error number of opening or reading the folder, else 0.
int ForEachEntry(const std::string& folder,
                 const std::function<void(const char* name, bool regular)>& found);

// Reads the image of the settings file at path without waiting for anything: a FIFO or device
// is refused before a byte is read; regular: the file is known to be a regular file. Returns
// why the file is no settings file, empty when it is one.
std::string ReadListedImage(const std::string& path, bool regular, SettingsImage& image);

// "YYYY-MM-DD hh:mm:ss" in local time.
std::string LocalTime(std::time_t seconds);

} // namespace settings
