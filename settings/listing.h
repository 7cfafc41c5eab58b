#pragma once
// The settings files of a folder (the automatic copies) with what identifies each: its time,
// the controller's model, serial number and versions. Reads only the bytes of those texts.
#include <string>
#include <vector>

namespace settings {

// What list shows of one settings file. Texts are the controller's bytes (Latin-1).
struct ListedFile {
    std::string time; // "YYYY-MM-DD hh:mm:ss", local time
    std::string path; // as given or found, bytes
    std::string modelName;
    std::string serialNumber;
    std::string hardwareVersion;
    std::string softwareVersion;
};

struct ListingError {
    std::string path; // bytes
    std::string reason;
};

struct Listing {
    std::vector<ListedFile> files;    // newest first
    std::vector<ListingError> errors; // one per file or folder that could not be read
};

// The settings files among paths: a folder gives its *.can files (not those of its subfolders),
// anything else is read as a settings file. Only the bytes of the four texts are read. The
// time is the one in an automatic copy's name (Temp<YYYYMMDD hhmmss>...), else the time of the
// last change.
Listing ListSettingsFiles(const std::vector<std::string>& paths);

} // namespace settings
