#pragma once
#include <string>
#include <vector>

namespace cli {

// What list shows of one settings file. Texts are the controller's bytes (Latin-1).
struct ListedFile {
    std::string time; // "YYYY-MM-DD hh:mm:ss", local time
    std::string path; // as given or found, bytes
    std::string modelName;
    std::string serialNumber;
    std::string hardwareVersion;
    std::string softwareVersion;
};

struct Listing {
    std::vector<ListedFile> files;   // newest first
    std::vector<std::string> errors; // "NAME: reason", one per file that could not be read
};

// The settings files among paths: a folder gives its *.can files (not those of its subfolders),
// anything else is read as a settings file. Only the bytes of the four texts are read. The
// time is the one in an automatic copy's name (Temp<YYYYMMDD hhmmss>...), else the time of the
// last change.
Listing ListSettingsFiles(const std::vector<std::string>& paths);

// One line per file: time, model, serial number, hardware and software version, path; texts
// and names escaped for the terminal.
std::string ListText(const std::vector<ListedFile>& files);
// One JSON object per line.
std::string ListJson(const std::vector<ListedFile>& files);

} // namespace cli
