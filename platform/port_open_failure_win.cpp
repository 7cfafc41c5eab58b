/*
 * Explains a failed open from the reported error alone, without testing the device again; the list
 * of present ports is used only when the device was not found.
 */
#include "platform/port_open_failure.h"

namespace platform {

PortOpenFailure ExplainPortOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                       const QString& systemText, const QStringList& present) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return {PortOpenFailure::tr("There is no device %1.").arg(device),
                present.isEmpty()
                    ? PortOpenFailure::tr("No serial port is present: plug the adapter in.")
                    : PortOpenFailure::tr("Serial ports present: %1.").arg(present.join(u", "))};
    // Windows lets one program at a time open a serial port, so a refusal is taken to mean that
    // another one holds it.
    case QSerialPort::PermissionError:
        return {PortOpenFailure::tr("%1 is in use by another program.").arg(device),
                PortOpenFailure::tr("Close the other program, then open the port again.")};
    default:
        return {PortOpenFailure::tr("%1 cannot be opened: %2.").arg(device, systemText), {}};
    }
}

} // namespace platform
