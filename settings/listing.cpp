#include "settings/listing.h"

#include "settings/automatic_copy.h"
#include "settings/listing_file.h"
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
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
        time = std::move(*named);
    }
    return named.has_value();
}

// Where a found file stands: newest first, then by path.
bool ListedBefore(const FoundFile& a, const FoundFile& b) {
    return a.time != b.time ? a.time > b.time : a.path < b.path;
}

// In ListedBefore's order. A folder of 10^5 copies would spend most of its listing comparing time
// texts: the first 24 bytes of each ("YYYY-MM-DD hh:mm:ss" whole) are compared as numbers that
// order as the bytes do, and the texts and paths only where those are equal.
void SortNewestFirst(std::vector<FoundFile>& files) {
    struct Key {
        std::array<std::uint64_t, 3> time{};
        std::size_t index = 0;
    };
    std::vector<Key> keys(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& time = files[i].time;
        for (std::size_t b = 0; b < std::min<std::size_t>(time.size(), 24); ++b) {
            keys[i].time[b / 8] |= std::uint64_t(static_cast<unsigned char>(time[b]))
                                   << (56 - 8 * (b % 8));
        }
        keys[i].index = i;
    }
    std::sort(keys.begin(), keys.end(), [&files](const Key& a, const Key& b) {
        for (std::size_t w = 0; w < a.time.size(); ++w) {
            if (a.time[w] != b.time[w]) {
                return a.time[w] > b.time[w];
            }
        }
        return ListedBefore(files[a.index], files[b.index]);
    });
    // The files to their places in turn, without a second list of them: keys[i].index is the
    // file that belongs at i, and becomes i once it is there.
    for (std::size_t start = 0; start < files.size(); ++start) {
        if (keys[start].index == start) {
            continue;
        }
        FoundFile held = std::move(files[start]);
        std::size_t at = start;
        while (keys[at].index != start) {
            const std::size_t from = keys[at].index;
            files[at] = std::move(files[from]);
            keys[at].index = at;
            at = from;
        }
        files[at] = std::move(held);
        keys[at].index = at;
    }
}

} // namespace

FoundFiles FindSettingsFiles(std::vector<std::string> paths) {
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
    for (std::string& path : paths) {
        const PathLook look = LookAt(path);
        if (look.error != 0) {
            found.errors.push_back({path, SettingsFileError::messageForErrno(look.error, path)});
            continue;
        }
        if (!look.folder) {
            add({{}, std::move(path), false}, &look); // 10^5 names given need not be held twice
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
    SortNewestFirst(found.files);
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

Listing ListSettingsFiles(std::vector<std::string> paths) {
    FoundFiles found = FindSettingsFiles(std::move(paths));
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
