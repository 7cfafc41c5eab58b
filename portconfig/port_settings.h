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

// The port number for a device named by its path: that of a [Ports] entry naming exactly this
// path, else the lowest number from 97 up (beyond the numbers the port map gives to /dev/tty*
// devices) that no entry uses.
qint32 PortNumberForDevice(const QString& exeDir, const QString& device);

// Key LastFolder of section Options: the folder of the last settings file saved or opened;
// empty when none was.
QString ReadLastFolder(const QString& exeDir);
// Throws as WritePortNumber does.
void WriteLastFolder(const QString& exeDir, const QString& folder);

// Keys ShopName and Technician of section Options: the shop and the technician named on the
// settings sheet; empty when not set.
QString ReadShopName(const QString& exeDir);
QString ReadTechnicianName(const QString& exeDir);
// Keeps both for the next sheet. Throws as WritePortNumber does.
void WriteSheetNames(const QString& exeDir, const QString& shop, const QString& technician);

} // namespace portconfig
