/*
 * Collects the locations of the reported serial ports, sorted so that messages name them in a
 * steady order, and leaves the explanation to the overload that takes the list.
 */
#include "platform/port_open_failure.h"

#include <QSerialPortInfo>

namespace platform {

PortOpenFailure ExplainPortOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                       const QString& systemText) {
    QStringList present;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        present.append(info.systemLocation());
    }
    present.sort();
    return ExplainPortOpenFailure(device, error, systemText, present);
}

} // namespace platform
