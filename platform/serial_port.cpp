#include "platform/serial_port.h"

#include <QMetaObject>

namespace platform {

namespace {
constexpr qint64 kBlockSize = 4096;
constexpr int kWatchdogMs = 500;
} // namespace

TComm::TComm(QObject* parent)
    : QObject(parent), m_port(new QSerialPort(this)), m_watchdog(new QTimer(this)) {
    m_watchdog->setInterval(kWatchdogMs);
    connect(m_port, &QSerialPort::readyRead, this, &TComm::deliver);
    connect(m_port, &QSerialPort::errorOccurred, this, &TComm::onError);
    connect(m_watchdog, &QTimer::timeout, this, &TComm::checkDevice);
}

TComm::~TComm() {
    // Quietly: nobody is listening any more.
    const QSignalBlocker blocker(this);
    close();
}

void TComm::open() {
    if (m_open) {
        throw CommOpenError("port already open");
    }
    if (CommName.isEmpty()) {
        throw CommOpenError("no device name");
    }

    m_port->setPortName(CommName);
    m_port->clearError();
    if (!m_port->open(QIODevice::ReadWrite)) {
        throw CommOpenError(m_port->errorString().toStdString(), m_port->error());
    }

    const bool setUp = m_port->setBaudRate(static_cast<qint32>(BaudRate)) &&
                       m_port->setDataBits(QSerialPort::Data8) &&
                       m_port->setParity(QSerialPort::NoParity) &&
                       m_port->setStopBits(QSerialPort::OneStop) &&
                       m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!setUp) {
        const std::string reason = m_port->errorString().toStdString();
        const QSerialPort::SerialPortError error = m_port->error();
        m_port->close();
        throw CommOpenError(reason, error);
    }
    // Not every device has modem lines (a pseudo-terminal has none): best effort.
    m_port->setDataTerminalReady(false);
    m_port->setRequestToSend(false);
    m_port->clear(QSerialPort::AllDirections);
    m_port->clearError();

    m_openedName = CommName;
    m_open = true;
    m_lost = false;
    ++m_session;
    m_watchdog->start();
}

void TComm::close() {
    if (!m_open) {
        return;
    }
    m_open = false;
    m_lost = false;
    ++m_session;
    m_watchdog->stop();
    if (m_port->isOpen()) {
        m_port->close();
    }
}

bool TComm::writeBlock(const std::uint8_t* data, std::uint16_t count) {
    if (!m_open || m_lost || count == 0) {
        return false;
    }
    return m_port->write(reinterpret_cast<const char*>(data), count) == count;
}

void TComm::deliver() {
    // A receiver that lets events run must not see a second block before it returns: the outer
    // call picks up whatever arrived meanwhile.
    if (m_delivering) {
        return;
    }
    m_delivering = true;
    const quint64 session = m_session;
    while (session == m_session && m_port->isOpen() && m_port->bytesAvailable() > 0) {
        emit receiveData(m_port->read(kBlockSize));
    }
    m_delivering = false;
}

void TComm::onError(QSerialPort::SerialPortError error) {
    if (!m_open) {
        return;
    }
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError) {
        hangUp();
    }
}

void TComm::checkDevice() {
    if (m_open && !m_lost && DeviceLost(m_openedName, m_port->handle())) {
        hangUp();
    }
}

void TComm::hangUp() {
    if (m_lost) {
        return;
    }
    m_lost = true;
    m_watchdog->stop();
    // Closing the device at once stops the read notifier: Qt 6.4 would otherwise report the
    // same read error again on every pass of the event loop.
    m_port->close();
    const quint64 session = m_session;
    QMetaObject::invokeMethod(
        this,
        [this, session]() {
            if (m_open && m_lost && session == m_session) {
                emit requestHangup();
            }
        },
        Qt::QueuedConnection);
}

} // namespace platform
