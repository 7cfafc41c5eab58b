#pragma once
#include "settings/settings_image.h"

#include <stdexcept>
#include <string>

namespace settings {

// Failure of a settings-file operation: a numeric cause and its message text.
class SettingsFileError : public std::runtime_error {
  public:
    explicit SettingsFileError(int cause);
    // The message followed by the path it concerns.
    SettingsFileError(int cause, const std::string& path);
    int cause() const { return m_cause; }

    static constexpr int FileNotFound = 2;
    static constexpr int InvalidFilename = 3;
    static constexpr int TooManyOpenFiles = 4;
    static constexpr int AccessDenied = 5;
    static constexpr int ReadBeyondEnd = 100;
    static constexpr int DiskFull = 101;
    // Above every error number of the system.
    static constexpr int NotRegularFile = 1000;

    static std::string MessageFor(int cause);
    // The message of a system error number met on path, mapped as the file operations map it.
    static std::string MessageForErrno(int err, const std::string& path);

  private:
    int m_cause;
};

// Replaces the whole image with the first 465 bytes of the file, which must be a regular file
// (a directory fails with "Is a directory", a FIFO or device with "Not a regular file", without
// waiting for a writer). On failure the image is unchanged.
void LoadSettingsFile(const std::string& path, SettingsImage& image);

// The same for an already open descriptor of any kind (standard input), read to the first 465
// bytes or its end.
void LoadSettingsFd(int fd, SettingsImage& image);

// Writes the whole image to the file. The path may lead through symbolic links, dangling ones
// included: what they point at is written. A file the user may not write is refused. Where the
// folder is writable the file is replaced only once the new content is complete on disk, so a
// failure leaves the old file as it was; otherwise a writable file is rewritten in place.
// Devices and pipes are written in place (never waiting for a reader).
void SaveSettingsFile(const std::string& path, const SettingsImage& image);

// Creates a new file `folder/stem.can`, never following or replacing an existing entry: when
// that name is taken, `stem-2.can`, `stem-3.can`, ... Returns the path of the file created.
// The error of a failure names the path that could not be created.
std::string SaveNewSettingsFile(const std::string& folder, const std::string& stem,
                                const SettingsImage& image);

} // namespace settings
