// The failures of the settings-file operations; the operations themselves, which go to the
// system, are in settings_file_posix.cpp.
#include "settings/settings_file.h"

namespace settings {

// Builds the settings-file errors and their message texts. The public constructor and the two size
// factories start from a table cause and go through this private constructor, which also takes a
// system error number and a finished message. The byte count is no constructor argument: it starts
// at 0 and is set afterwards by those who know it.
SettingsFileError::SettingsFileError(Cause cause, int systemError, const std::string& message)
    : std::runtime_error(message), m_cause(cause), m_systemError(systemError) {}

SettingsFileError::SettingsFileError(Cause cause, const std::string& detail)
    : SettingsFileError(cause, 0,
                        detail.empty() ? messageFor(cause) : messageFor(cause) + ": " + detail) {}

SettingsFileError SettingsFileError::shortFile(std::size_t bytesRead) {
    SettingsFileError error(ReadBeyondEnd);
    error.m_bytesRead = bytesRead;
    return error;
}

SettingsFileError SettingsFileError::longFile(std::size_t size) {
    SettingsFileError error(TooLong);
    error.m_bytesRead = size;
    return error;
}

std::string WrongSizeText(const std::string& size) {
    return size + " bytes; a settings file is exactly " + std::to_string(kImageSize) + " bytes";
}

// The text of a runtime_error cannot be changed, so a new error is built, giving for example "Disk
// full: a.can". The byte count has to be copied by hand or it would fall back to 0.
SettingsFileError SettingsFileError::naming(const std::string& path) const {
    SettingsFileError named(m_cause, m_systemError, std::string(what()) + ": " + path);
    named.m_bytesRead = m_bytesRead;
    return named;
}

std::string SettingsFileError::messageForErrno(int err, const std::string& path) {
    // The error is built only for its text and never thrown.
    return fromErrno(err, path).what();
}

std::string SettingsFileError::messageFor(Cause cause) {
    switch (cause) {
    case FileNotFound:
        return "File not found";
    case InvalidFilename:
        return "Invalid filename";
    case TooManyOpenFiles:
        return "Too many open files";
    case AccessDenied:
        return "File access denied";
    case ReadBeyondEnd:
        return "Read beyond end of file";
    case DiskFull:
        return "Disk full";
    case NotRegularFile:
        return "Not a regular file";
    case FileLocked:
        return "File locked";
    case TooLong:
        return "Longer than a settings file";
    case SystemError:
        // SystemError has no words of its own here; fromErrno takes the system's text for it
        // instead.
        break;
    }
    return "I/O error";
}

} // namespace settings
