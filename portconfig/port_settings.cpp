/*
 * Keeps the dialog's choices in one ini file beside the executable: the port number, the devices
 * that port numbers stand for, the last folder, and the names for the settings sheet. Each
 * function builds the file's path anew and goes straight to the profile functions, so no state is
 * held between calls and a read sees what is in the file at that moment. Mapping a device takes
 * two steps: PortNumberForDevice picks a number, then WritePortDevice records it.
 */
#include "portconfig/port_settings.h"

#include "platform/ini_profile.h"
#include "platform/port_map.h"

#include <QSet>

namespace portconfig {

namespace {
const QString kSection = QStringLiteral("Uart");
const QString kKey = QStringLiteral("Port");
const QString kPortsSection = QStringLiteral("Ports");
const QString kOptionsSection = QStringLiteral("Options");
const QString kLastFolderKey = QStringLiteral("LastFolder");
const QString kShopKey = QStringLiteral("ShopName");
const QString kTechnicianKey = QStringLiteral("Technician");
constexpr qint32 kDefaultPort = 1;
constexpr qint32 kFirstFreePort = 97; // the port map gives /dev/tty* devices 1 to 96
} // namespace

QString PortSettingsPath(const QString& exeDir) {
    return exeDir + QStringLiteral("/eBikeSet.ini");
}

qint32 ReadPortNumber(const QString& exeDir) {
    return platform::ReadProfileInt(PortSettingsPath(exeDir), kSection, kKey, kDefaultPort);
}

void WritePortNumber(const QString& exeDir, qint32 n) {
    platform::WriteProfileString(PortSettingsPath(exeDir), kSection, kKey, QString::number(n));
}

void WritePortDevice(const QString& exeDir, qint32 n, const QString& device) {
    platform::WriteProfileString(PortSettingsPath(exeDir), kPortsSection, platform::PortName(n),
                                 device);
}

qint32 PortNumberForDevice(const QString& exeDir, const QString& device) {
    QSet<qint32> used;
    for (const auto& [key, value] :
         platform::ReadProfileSection(PortSettingsPath(exeDir), kPortsSection)) {
        bool ok = false;
        // Drops the first three characters, so "COM97" gives 97; the prefix itself is checked on
        // the next line. Keys of another form reserve no number.
        const qint32 n = key.mid(3).toInt(&ok, 10);
        if (!ok || !key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) {
            continue;
        }
        // Compared as exact text: a link and the device it points to count as two devices.
        if (value == device) {
            return n;
        }
        used.insert(n);
    }
    // With COM97 and COM99 taken, the loop stops at 98. Nothing is reserved here, so until the
    // caller writes the entry, another call can return the same number.
    qint32 n = kFirstFreePort;
    while (used.contains(n)) {
        ++n;
    }
    return n;
}

QString ReadLastFolder(const QString& exeDir) {
    return platform::ReadProfileString(PortSettingsPath(exeDir), kOptionsSection, kLastFolderKey);
}

void WriteLastFolder(const QString& exeDir, const QString& folder) {
    platform::WriteProfileString(PortSettingsPath(exeDir), kOptionsSection, kLastFolderKey, folder);
}

QString ReadShopName(const QString& exeDir) {
    return platform::ReadProfileString(PortSettingsPath(exeDir), kOptionsSection, kShopKey);
}

QString ReadTechnicianName(const QString& exeDir) {
    return platform::ReadProfileString(PortSettingsPath(exeDir), kOptionsSection, kTechnicianKey);
}

// The two names are compared and written one after the other, so when the second write throws, a
// changed shop name is already stored.
void WriteSheetNames(const QString& exeDir, const QString& shop, const QString& technician) {
    // Unchanged names leave the file as it is.
    if (shop != ReadShopName(exeDir)) {
        platform::WriteProfileString(PortSettingsPath(exeDir), kOptionsSection, kShopKey, shop);
    }
    if (technician != ReadTechnicianName(exeDir)) {
        platform::WriteProfileString(PortSettingsPath(exeDir), kOptionsSection, kTechnicianKey,
                                     technician);
    }
}

} // namespace portconfig
