#pragma once
#include <QCoreApplication>
#include <QList>
#include <QSerialPort>
#include <QString>

namespace platform {

// Why a serial device did not open, in words for the user.
struct PortOpenFailure {
    // The texts are translated where a translation is installed (the window), English otherwise.
    Q_DECLARE_TR_FUNCTIONS(PortOpenFailure)

  public:
    QString reason; // what is wrong
    QString remedy; // what to do about it; may be empty
    // reason and remedy on lines of their own, or on one line
    QString text(QChar separator = u'\n') const {
        return remedy.isEmpty() ? reason : reason + separator + remedy;
    }
};

// Looks at the device as it is now (missing, not for this user, in use) together with the error
// the serial component reported and its text. present: the serial devices the system has, named
// when the device is missing. Implemented per platform.
PortOpenFailure ExplainPortOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                       const QString& systemText, const QStringList& present);
// The same with the serial devices the system reports.
PortOpenFailure ExplainPortOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                       const QString& systemText);

} // namespace platform
