#pragma once
#include "settings/settings_image.h"

#include <stdexcept>
#include <string>

namespace settings {

// Failure of a settings-file operation: a numeric cause and its message text.
class SettingsFileError : public std::runtime_error {
  public:
    explicit SettingsFileError(int cause);
    int cause() const { return cause_; }

    static constexpr int FileNotFound = 2;
    static constexpr int InvalidFilename = 3;
    static constexpr int TooManyOpenFiles = 4;
    static constexpr int AccessDenied = 5;
    static constexpr int ReadBeyondEnd = 100;
    static constexpr int DiskFull = 101;

    static std::string MessageFor(int cause);

  private:
    int cause_;
};

// Replaces the whole image with the first 465 bytes of the file. On failure the image is
// unchanged.
void LoadSettingsFile(const std::string& path, SettingsImage& image);

// Writes the whole image to the file. A regular file is replaced only once the new content is
// complete on disk, so a failure leaves the old file as it was.
void SaveSettingsFile(const std::string& path, const SettingsImage& image);

} // namespace settings
