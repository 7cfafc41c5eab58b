#include "settings/listing.h"

#include "settings/automatic_copy.h"
#include "settings/listing_file.h"
#include "settings/settings_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace settings {

namespace {

namespace fs = std::filesystem;

bool EndsWithCan(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending == ".can";
}

bool TimeFromName(const std::string& path, std::string& time) {
    const std::size_t slash = path.rfind('/');
    const auto named = AutomaticCopyTime(
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
    if (named) {
        time = *named;
    }
    return named.has_value();
}

void ReadOne(const std::string& path, Listing& listing) {
    SettingsImage image;
    std::time_t changed = 0;
    const std::string reason = ReadListedBytes(path, image, changed);
    if (!reason.empty()) {
        listing.errors.push_back({path, reason});
        return;
    }
    ListedFile file;
    if (!TimeFromName(path, file.time)) {
        file.time = LocalTime(changed);
    }
    file.path = path;
    file.modelName = BlockText(image, modelName);
    file.serialNumber = BlockText(image, serialNumber);
    file.hardwareVersion = BlockText(image, hardwareVersion);
    file.softwareVersion = BlockText(image, softwareVersion);
    listing.files.push_back(std::move(file));
}

} // namespace

Listing ListSettingsFiles(const std::vector<std::string>& paths) {
    Listing listing;
    for (const std::string& path : paths) {
        std::error_code ec;
        if (!fs::is_directory(path, ec)) {
            ReadOne(path, listing);
            continue;
        }
        fs::directory_iterator it(path, ec);
        if (ec) {
            listing.errors.push_back({path, SettingsFileError::MessageForErrno(ec.value(), path)});
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const std::string found = it->path().string();
            if (EndsWithCan(found)) {
                ReadOne(found, listing);
            }
        }
        if (ec) {
            listing.errors.push_back({path, SettingsFileError::MessageForErrno(ec.value(), path)});
        }
    }
    std::sort(listing.files.begin(), listing.files.end(),
              [](const ListedFile& a, const ListedFile& b) {
                  return a.time != b.time ? a.time > b.time : a.path < b.path;
              });
    return listing;
}

} // namespace settings
