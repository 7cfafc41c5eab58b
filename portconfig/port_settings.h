#pragma once
#include <QString>

namespace portconfig {

// eBikeSet.ini in the executable's folder.
QString PortSettingsPath(const QString& exeDir);

// Port of section Uart, 1 when the file, the key or a number is missing.
qint32 ReadPortNumber(const QString& exeDir);

// Stores n as decimal text; throws platform::IniWriteError when the file cannot be written.
void WritePortNumber(const QString& exeDir, qint32 n);

// Points port n at device: key COM<n> of section Ports. Throws as WritePortNumber does.
void WritePortDevice(const QString& exeDir, qint32 n, const QString& device);

} // namespace portconfig
