#pragma once
// The settings files of a folder (the automatic copies) with what identifies each: its time,
// the controller's model, serial number and versions. Reads each file once.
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

// A settings file found but not yet read: where it stands in the listing.
struct FoundFile {
    std::string time; // as in ListedFile
    std::string path;
    bool regular = false; // the folder said it is a regular file: read without looking again
};

struct FoundFiles {
    std::vector<FoundFile> files;     // newest first
    std::vector<ListingError> errors; // the folders and files that could not be looked at
};

// The settings files among paths: a folder gives its *.can files (not those of its subfolders),
// anything else is read as a settings file, once (its 465 bytes, of which the texts are
// taken). The time is the one in an automatic copy's name (Temp<YYYYMMDD hhmmss>...), else the time
// of the last change. Of two files of the same time, the one whose path sorts first comes first.
Listing ListSettingsFiles(std::vector<std::string> paths);

// The same in two steps, so a long listing can be shown newest first while it is read: the
// files in their final order, from the names in the folders (and, for a name without a time,
// the time of the last change) ...
FoundFiles FindSettingsFiles(std::vector<std::string> paths);
// ... then the texts of each. A file that is no settings file fills `error` instead of `file`
// and gives false.
bool ReadListedFile(FoundFile found, ListedFile& file, ListingError& error);

} // namespace settings
