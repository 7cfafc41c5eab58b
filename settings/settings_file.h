#pragma once
#include "settings/settings_image.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace settings {

// Failure of a settings-file operation: a cause of the message table, or an error of the system
// that the table has no message for, with its message text. The table's cause numbers and the
// system's error numbers are kept apart: a system error numbered 5 (I/O error) is not the
// table's 5 (access denied).
class SettingsFileError : public std::runtime_error {
  public:
    enum Cause : int {
        FileNotFound = 2,
        InvalidFilename = 3,
        TooManyOpenFiles = 4,
        AccessDenied = 5,
        ReadBeyondEnd = 100,
        DiskFull = 101,
        NotRegularFile = 1000,
        // Another program holds the file's lock longer than a change may wait.
        FileLocked = 1001,
        // More bytes than a settings file holds: no settings file at all.
        TooLong = 1002,
        // An error of the system the table has no message for: see systemError().
        SystemError = -1,
    };

    // A cause of the table; the detail, when given, follows its message after ": ".
    explicit SettingsFileError(Cause cause, const std::string& detail = {});
    // The system's error number err met on path: the table's cause where it has one (a missing
    // file or folder, access refused, a full disk...), else SystemError in the system's words.
    static SettingsFileError fromErrno(int err, const std::string& path);
    // ReadBeyondEnd after the given number of bytes, all there were.
    static SettingsFileError shortFile(std::size_t bytesRead);
    // TooLong for a file of the given size; 0 where the size is not known (a pipe).
    static SettingsFileError longFile(std::size_t size);

    Cause cause() const { return m_cause; }
    // The system's error number behind the failure, 0 when there is none.
    int systemError() const { return m_systemError; }
    // Of a ReadBeyondEnd or TooLong: how many bytes there were (0: unknown); 0 otherwise.
    std::size_t bytesRead() const { return m_bytesRead; }
    // The same failure with the path it concerns after its message.
    SettingsFileError naming(const std::string& path) const;

    static std::string messageFor(Cause cause);
    // The message of the system's error number err met on path, as fromErrno names it.
    static std::string messageForErrno(int err, const std::string& path);

  private:
    SettingsFileError(Cause cause, int systemError, const std::string& message);

    Cause m_cause;
    int m_systemError;
    std::size_t m_bytesRead = 0;
};

// Why a file of that size is no settings file: "38497 bytes; a settings file is exactly 465
// bytes" (the size as text, so a pipe can say "more than 465").
std::string WrongSizeText(const std::string& size);

// How long a save or a change waits for another program's lock on the file.
inline constexpr std::chrono::seconds kLockWait{10};

// How much a load takes: the first 465 bytes of whatever is there (the window's Read from
// file), or a file of exactly 465 bytes, anything longer failing with TooLong.
enum class Extent : std::uint8_t { FirstBytes, Exact };

// Replaces the whole image with the first 465 bytes of the file, which must be a regular file
// (a directory fails with "Is a directory", a FIFO or device with "Not a regular file", without
// waiting for a writer). On failure the image is unchanged.
void LoadSettingsFile(const std::string& path, SettingsImage& image,
                      Extent extent = Extent::FirstBytes);

// The same for an already open descriptor of any kind (standard input), read to the first 465
// bytes or its end (Exact: one byte beyond them).
void LoadSettingsFd(int fd, SettingsImage& image, Extent extent = Extent::FirstBytes);

// Writes the whole image to the file. The path may lead through symbolic links, dangling ones
// included: what they point at is written. A file the user may not write is refused. Where the
// folder is writable the file is replaced only once the new content is complete on disk (its
// mode and owner kept, the folder synced after the rename, the tool's own temporary files left
// there by a save that was killed more than an hour ago removed); otherwise a writable file is
// rewritten in place. Devices and pipes are written in place (never waiting for a reader).
// An existing regular file is locked (flock) for the save, as UpdateSettingsFile locks it.
void SaveSettingsFile(const std::string& path, const SettingsImage& image);

// Loads the file (exactly 465 bytes: another file is never rewritten), passes its image to change
// and saves what change returns when that differs, all under an advisory lock (flock) on the file,
// so two changes at once never lose one of them. A save that replaced the file while this one
// waited is noticed and the new file locked instead. The wait is bounded by kLockWait; then the
// failure (FileLocked) names who holds the lock. Whatever change throws ends the change with the
// file untouched.
void UpdateSettingsFile(const std::string& path,
                        const std::function<SettingsImage(const SettingsImage&)>& change);

// Creates a new file `folder/stem.can`, never following or replacing an existing entry: when
// that name is taken, `stem-2.can`, `stem-3.can`, ... Returns the path of the file created.
// The error of a failure names the path that could not be created.
std::string SaveNewSettingsFile(const std::string& folder, const std::string& stem,
                                const SettingsImage& image);

} // namespace settings
