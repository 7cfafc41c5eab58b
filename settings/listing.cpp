#include "settings/listing.h"

#include "settings/automatic_copy.h"
#include "settings/listing_file.h"
#include "settings/settings_file.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace settings {

namespace {

bool EndsWithCan(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view ending = name.substr(name.size() - 4);
    return std::equal(ending.begin(), ending.end(), ".can", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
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

// Where a found file stands: newest first, then by path.
bool ListedBefore(const FoundFile& a, const FoundFile& b) {
    return a.time != b.time ? a.time > b.time : a.path < b.path;
}

} // namespace

FoundFiles FindSettingsFiles(const std::vector<std::string>& paths) {
    FoundFiles found;
    // A name without a time takes that of the file's last change, or says why there is none.
    const auto add = [&found](FoundFile file, const PathLook* look) {
        if (!TimeFromName(file.path, file.time)) {
            const PathLook own = look != nullptr ? *look : LookAt(file.path);
            if (own.error != 0) {
                found.errors.push_back(
                    {file.path, SettingsFileError::messageForErrno(own.error, file.path)});
                return;
            }
            file.time = LocalTime(own.changed);
        }
        found.files.push_back(std::move(file));
    };
    for (const std::string& path : paths) {
        const PathLook look = LookAt(path);
        if (look.error != 0) {
            found.errors.push_back({path, SettingsFileError::messageForErrno(look.error, path)});
            continue;
        }
        if (!look.folder) {
            add({{}, path, false}, &look);
            continue;
        }
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + '/';
        const int err = ForEachEntry(path, [&](const char* name, bool regular) {
            if (EndsWithCan(name)) {
                add({{}, prefix + name, regular}, nullptr);
            }
        });
        if (err != 0) {
            found.errors.push_back({path, SettingsFileError::messageForErrno(err, path)});
        }
    }
    std::sort(found.files.begin(), found.files.end(), ListedBefore);
    return found;
}

bool ReadListedFile(FoundFile found, ListedFile& file, ListingError& error) {
    SettingsImage image;
    std::string reason = ReadListedImage(found.path, found.regular, image);
    if (!reason.empty()) {
        error = {std::move(found.path), std::move(reason)};
        return false;
    }
    file.time = std::move(found.time);
    file.path = std::move(found.path);
    file.modelName = BlockText(image, modelName);
    file.serialNumber = BlockText(image, serialNumber);
    file.hardwareVersion = BlockText(image, hardwareVersion);
    file.softwareVersion = BlockText(image, softwareVersion);
    return true;
}

Listing ListSettingsFiles(const std::vector<std::string>& paths) {
    FoundFiles found = FindSettingsFiles(paths);
    Listing listing;
    listing.errors = std::move(found.errors);
    listing.files.reserve(found.files.size());
    ListedFile file;
    ListingError error;
    for (FoundFile& one : found.files) {
        if (ReadListedFile(std::move(one), file, error)) {
            listing.files.push_back(std::move(file));
        } else {
            listing.errors.push_back(std::move(error));
        }
    }
    return listing;
}

} // namespace settings
