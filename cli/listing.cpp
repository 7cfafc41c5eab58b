#include "cli/listing.h"

#include "cli/escape.h"
#include "settings/settings_file.h"
#include "settings/settings_image.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

namespace fs = std::filesystem;
using settings::SettingsFileError;

// The four texts lie before every other block.
constexpr std::size_t kTextBytes = settings::serialNumber.end();
static_assert(settings::hardwareVersion.offset == 0 && settings::modelName.end() < kTextBytes &&
              settings::softwareVersion.end() < kTextBytes);

std::string Reason(int err) {
    switch (err) {
    case ENOENT:
        return SettingsFileError::MessageFor(SettingsFileError::FileNotFound);
    case EACCES:
    case EPERM:
        return SettingsFileError::MessageFor(SettingsFileError::AccessDenied);
    default:
        return SettingsFileError::MessageFor(err);
    }
}

bool EndsWithCan(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending == ".can";
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Temp20261215 073012.can" (or with a suffix) -> "2026-12-15 07:30:12".
bool TimeFromName(const std::string& path, std::string& time) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() < 19 || name.substr(0, 4) != "Temp" || name[12] != ' ' ||
        !AllDigits(name.substr(4, 8)) || !AllDigits(name.substr(13, 6))) {
        return false;
    }
    time.assign(name.substr(4, 4));
    time.append("-").append(name.substr(8, 2)).append("-").append(name.substr(10, 2));
    time.append(" ").append(name.substr(13, 2)).append(":").append(name.substr(15, 2));
    time.append(":").append(name.substr(17, 2));
    return true;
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
    const auto fail = [&](const std::string& reason) {
        listing.errors.push_back(PrintableName(path) + ": " + reason);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fail(Reason(errno));
        return;
    }
    struct stat st {};
    settings::SettingsImage image;
    ssize_t n = -1;
    std::string reason;
    if (::fstat(fd, &st) != 0) {
        reason = Reason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        reason = Reason(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        reason = SettingsFileError::MessageFor(SettingsFileError::NotRegularFile);
    } else if (st.st_size < off_t(settings::kImageSize)) {
        reason = SettingsFileError::MessageFor(SettingsFileError::ReadBeyondEnd);
    } else if ((n = ::pread(fd, image.bytes.data(), kTextBytes, 0)) != ssize_t(kTextBytes)) {
        reason =
            n < 0 ? Reason(errno) : SettingsFileError::MessageFor(SettingsFileError::ReadBeyondEnd);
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
    file.modelName = settings::BlockText(image, settings::modelName);
    file.serialNumber = settings::BlockText(image, settings::serialNumber);
    file.hardwareVersion = settings::BlockText(image, settings::hardwareVersion);
    file.softwareVersion = settings::BlockText(image, settings::softwareVersion);
    listing.files.push_back(std::move(file));
}

// Characters a terminal shows for UTF-8 text: every byte that does not continue a character.
std::size_t Width(const std::string& utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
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
            listing.errors.push_back(PrintableName(path) + ": " + Reason(ec.value()));
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const std::string found = it->path().string();
            if (EndsWithCan(found)) {
                ReadOne(found, listing);
            }
        }
        if (ec) {
            listing.errors.push_back(PrintableName(path) + ": " + Reason(ec.value()));
        }
    }
    std::sort(listing.files.begin(), listing.files.end(),
              [](const ListedFile& a, const ListedFile& b) {
                  return a.time != b.time ? a.time > b.time : a.path < b.path;
              });
    return listing;
}

std::string ListText(const std::vector<ListedFile>& files) {
    struct Row {
        std::string columns[5];
    };
    std::vector<Row> rows;
    rows.reserve(files.size());
    std::size_t widths[4] = {};
    for (const ListedFile& f : files) {
        Row row{{EscapeControls(f.modelName), EscapeControls(f.serialNumber),
                 EscapeControls(f.hardwareVersion), EscapeControls(f.softwareVersion),
                 PrintableName(f.path)}};
        for (std::size_t i = 0; i < 4; ++i) {
            widths[i] = std::max(widths[i], Width(row.columns[i]));
        }
        rows.push_back(std::move(row));
    }
    std::string out;
    out.reserve(files.size() * 120);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += files[r].time;
        for (std::size_t i = 0; i < 4; ++i) {
            out += "  ";
            out += rows[r].columns[i];
            out.append(widths[i] - Width(rows[r].columns[i]), ' ');
        }
        out += "  ";
        out += rows[r].columns[4];
        out += '\n';
    }
    return out;
}

std::string ListJson(const std::vector<ListedFile>& files) {
    std::string out;
    out.reserve(files.size() * 200);
    for (const ListedFile& f : files) {
        out += "{\"time\":";
        AppendJsonString(out, f.time);
        out += ",\"modelName\":";
        AppendJsonString(out, f.modelName);
        out += ",\"serialNumber\":";
        AppendJsonString(out, f.serialNumber);
        out += ",\"hardwareVersion\":";
        AppendJsonString(out, f.hardwareVersion);
        out += ",\"softwareVersion\":";
        AppendJsonString(out, f.softwareVersion);
        out += ",\"path\":";
        const std::string path = PrintableName(f.path);
        out += '"';
        for (const char c : path) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += "\"}\n";
    }
    return out;
}

} // namespace cli
