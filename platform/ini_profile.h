#pragma once
#include <QList>
#include <QString>
#include <stdexcept>
#include <utility>

namespace platform {

// Raised when an INI file cannot be written; what() is "Unable to write to <full path>".
class IniWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// INI access with the rules of the Windows profile functions: sections and keys compare without
// case, values are read trimmed, and the file is opened, used and closed at every call.

// The value of key in section, or an empty text when the file, section or key is missing.
QString ReadProfileString(const QString& path, const QString& section, const QString& key);

// The value as an integer: "0x"/"0X" followed by hex digits, otherwise signed decimal; def when
// the text is empty or not a number, or the number does not fit 32 bits.
qint32 ReadProfileInt(const QString& path, const QString& section, const QString& key, qint32 def);

// Every key=value pair of section, in file order (empty when the file or section is missing).
QList<std::pair<QString, QString>> ReadProfileSection(const QString& path, const QString& section);

// Stores value under key in section. The file, section and key are created as needed; every
// other line is kept byte for byte. The file is written out before the call returns.
// Throws IniWriteError when the file or its folder cannot be written.
void WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

} // namespace platform
