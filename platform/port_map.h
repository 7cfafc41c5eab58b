#pragma once
#include <QList>
#include <QString>

namespace platform {

// One serial port offered to the user.
struct PortInfo {
    QString name;            // "COM<n>"
    QString device;          // what opening port n opens
    QString description;     // what the system says about the device, may be empty
    QString stableName = {}; // a name of the device that survives re-plugging, may be empty
};

// A serial device the system reports as present.
struct SerialDevice {
    QString device; // e.g. /dev/ttyUSB0
    QString description;
    QString stableName = {}; // see StableDeviceName
};

// "COM<n>": how the user and eBikeSet.ini name port n.
inline QString PortName(qint32 n) {
    return QStringLiteral("COM%1").arg(n);
}

// The device that port n opens. Windows: "//./COM<n>". Elsewhere: key COM<n> of section [Ports]
// in the INI file at iniPath when present, otherwise 1..32 -> /dev/ttyS<n-1>,
// 33..64 -> /dev/ttyUSB<n-33>, 65..96 -> /dev/ttyACM<n-65>, and empty for any other n.
QString PortDevicePath(qint32 n, const QString& iniPath);

// The table part of the mapping above: the device of port n, or empty when n has none.
QString TableDevicePath(qint32 n);
// Its inverse: the port number of a device named by the table, or 0.
qint32 TablePortNumber(const QString& device);

// The entry of byIdDir (/dev/serial/by-id on Linux) that leads to device: a name of a USB
// adapter that stays the same whichever socket it is plugged into. Empty when there is none.
QString StableDeviceName(const QString& device,
                         const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));

// The serial ports present. Windows: the data of the values of
// HKEY_LOCAL_MACHINE\hardware\devicemap\SerialComm in enumeration order. Elsewhere: the
// ListSerialPorts(iniPath, present) list for the devices the system reports.
QList<PortInfo> ListSerialPorts(const QString& iniPath);

// The [Ports] entries COM<n> whose device exists, in file order, then the present devices that
// have a number under the table, by number; a device or name already listed is not repeated.
QList<PortInfo> ListSerialPorts(const QString& iniPath, const QList<SerialDevice>& present);

} // namespace platform
