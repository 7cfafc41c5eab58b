/*
 * Answers port queries by combining the INI file, the fixed table and the devices Qt reports.
 */
#include "platform/port_map.h"

#include "platform/ini_profile.h"

#include <QSerialPortInfo>

namespace platform {

QString PortDevicePath(qint32 n, const QString& iniPath) {
    const QString configured = ReadProfileString(iniPath, QStringLiteral("Ports"), PortName(n));
    // An entry without a value also reads as empty, so "COM3=" falls back to the table and gives
    // "/dev/ttyS2".
    return configured.isEmpty() ? TableDevicePath(n) : configured;
}

QList<PortInfo> ListSerialPorts(const QString& iniPath) {
    QList<SerialDevice> present;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        present.append(
            {info.systemLocation(), info.description(), StableDeviceName(info.systemLocation())});
    }
    return ListSerialPorts(iniPath, present);
}

} // namespace platform
