#pragma once
#include "link/block_writer.h"
#include "link/frame.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <stdexcept>
#include <utility>

namespace platform {

// Raised by TComm::open(); the text is for diagnostics only (ExplainPortOpenFailure words it for
// the user).
class CommOpenError : public std::runtime_error {
  public:
    explicit CommOpenError(const std::string& what,
                           QSerialPort::SerialPortError error = QSerialPort::UnknownError)
        : std::runtime_error(what), m_error(error) {}
    QSerialPort::SerialPortError error() const { return m_error; }

  private:
    QSerialPort::SerialPortError m_error;
};

// The serial port component: one port at 8N1 without flow control, driven on the thread that
// owns it. Received bytes and a lost device are reported by signals from the event loop.
class TComm : public QObject, public proto::BlockWriter {
    Q_OBJECT

  public:
    explicit TComm(QObject* parent = nullptr);
    ~TComm() override;

    QString CommName = QStringLiteral("COM1"); // device to open
    quint32 BaudRate = proto::lineRate;

    // Opens CommName for exclusive use, applies the line settings and discards pending input
    // and output. Throws CommOpenError when already open or the device cannot be opened or set
    // up (such a device is closed again).
    void open();
    // Does nothing when closed. Raises no hang-up request.
    void close();
    bool isOpen() const { return m_open; }

    // Queues a copy of the bytes; blocks go out in call order. False when the port is closed,
    // the device is lost, or count is 0.
    bool writeBlock(const std::uint8_t* data, std::uint16_t count) override;

  signals:
    // Received bytes in order, at most 4096 per signal.
    void receiveData(const QByteArray& bytes);
    // The device failed for good (unplugged, other side gone). Raised once per opening, from the
    // event loop; the owner is expected to call close().
    void requestHangup();

  private:
    void deliver();
    void onError(QSerialPort::SerialPortError error);
    void checkDevice();
    void hangUp();

    QSerialPort* m_port;
    QTimer* m_watchdog;
    QString m_openedName;
    bool m_open = false;
    bool m_lost = false;
    bool m_delivering = false;
    quint64 m_session = 0; // tells a queued hang-up request which opening it belongs to
};

// The operating system's handle of an open port (QSerialPort keeps its own alias private).
using NativeHandle = decltype(std::declval<const QSerialPort&>().handle());

// True when the device opened as name with the given native handle is gone for good.
// Implemented per platform.
bool DeviceLost(const QString& name, NativeHandle handle);

} // namespace platform
