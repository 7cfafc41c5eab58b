#include "portconfig/port_settings.h"

#include "platform/ini_profile.h"

namespace portconfig {

namespace {
const QString kSection = QStringLiteral("Uart");
const QString kKey = QStringLiteral("Port");
constexpr qint32 kDefaultPort = 1;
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
    platform::WriteProfileString(PortSettingsPath(exeDir), QStringLiteral("Ports"),
                                 QStringLiteral("COM%1").arg(n), device);
}

} // namespace portconfig
