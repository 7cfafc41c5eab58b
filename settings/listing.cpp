#include "settings/listing.h"

#include "settings/automatic_copy.h"
#include "settings/settings_file.h"
#include "settings/settings_image.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

namespace fs = std::filesystem;

// The four texts lie before every other block.
constexpr std::size_t kTextBytes = serialNumber.end();
static_assert(hardwareVersion.offset == 0 && modelName.end() < kTextBytes &&
              softwareVersion.end() < kTextBytes);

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

std::string LocalTime(std::time_t seconds) {
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// Reads the texts of one file without waiting for anything: a FIFO or device is refused before
// a byte is read.
void ReadOne(const std::string& path, Listing& listing) {
    const auto fail = [&](const std::string& reason) { listing.errors.push_back({path, reason}); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fail(SettingsFileError::MessageForErrno(errno, path));
        return;
    }
    struct stat st {};
    SettingsImage image;
    ssize_t n = -1;
    std::string reason;
    if (::fstat(fd, &st) != 0) {
        reason = SettingsFileError::MessageForErrno(errno, path);
    } else if (S_ISDIR(st.st_mode)) {
        reason = SettingsFileError::MessageForErrno(EISDIR, path);
    } else if (!S_ISREG(st.st_mode)) {
        reason = SettingsFileError::MessageFor(SettingsFileError::NotRegularFile);
    } else if (st.st_size < off_t(kImageSize)) {
        reason = SettingsFileError::MessageFor(SettingsFileError::ReadBeyondEnd);
    } else if ((n = ::pread(fd, image.bytes.data(), kTextBytes, 0)) != ssize_t(kTextBytes)) {
        reason = n < 0 ? SettingsFileError::MessageForErrno(errno, path)
                       : SettingsFileError::MessageFor(SettingsFileError::ReadBeyondEnd);
    }
    ::close(fd);
    if (!reason.empty()) {
        fail(reason);
        return;
    }
    ListedFile file;
    if (!TimeFromName(path, file.time)) {
        file.time = LocalTime(st.st_mtime);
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
