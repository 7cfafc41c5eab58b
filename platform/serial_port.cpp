#include "platform/serial_port.h"

#include <QMetaObject>

namespace platform {

namespace {
constexpr qint64 kBlockSize = 4096;
constexpr int kWatchdogMs = 500;
} // namespace

TComm::TComm(QObject* parent)
    : QObject(parent), port_(new QSerialPort(this)), watchdog_(new QTimer(this)) {
    watchdog_->setInterval(kWatchdogMs);
    connect(port_, &QSerialPort::readyRead, this, &TComm::deliver);
    connect(port_, &QSerialPort::errorOccurred, this, &TComm::onError);
    connect(watchdog_, &QTimer::timeout, this, &TComm::checkDevice);
}

TComm::~TComm() {
    // Quietly: nobody is listening any more.
    const QSignalBlocker blocker(this);
    close();
}

void TComm::open() {
    if (open_)
        throw CommOpenError("port already open");
    if (CommName.isEmpty())
        throw CommOpenError("no device name");

    port_->setPortName(CommName);
    port_->clearError();
    if (!port_->open(QIODevice::ReadWrite))
        throw CommOpenError(port_->errorString().toStdString(), port_->error());

    const bool setUp = port_->setBaudRate(static_cast<qint32>(BaudRate)) &&
                       port_->setDataBits(QSerialPort::Data8) &&
                       port_->setParity(QSerialPort::NoParity) &&
                       port_->setStopBits(QSerialPort::OneStop) &&
                       port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!setUp) {
        const std::string reason = port_->errorString().toStdString();
        const QSerialPort::SerialPortError error = port_->error();
        port_->close();
        throw CommOpenError(reason, error);
    }
    // Not every device has modem lines (a pseudo-terminal has none): best effort.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    port_->clear(QSerialPort::AllDirections);
    port_->clearError();

    openedName_ = CommName;
    open_ = true;
    lost_ = false;
    ++session_;
    watchdog_->start();
}

void TComm::close() {
    if (!open_)
        return;
    open_ = false;
    lost_ = false;
    ++session_;
    watchdog_->stop();
    if (port_->isOpen())
        port_->close();
}

bool TComm::writeBlock(const std::uint8_t* data, std::uint16_t count) {
    if (!open_ || lost_ || count == 0)
        return false;
    return port_->write(reinterpret_cast<const char*>(data), count) == count;
}

void TComm::deliver() {
    // A receiver that lets events run must not see a second block before it returns: the outer
    // call picks up whatever arrived meanwhile.
    if (delivering_)
        return;
    delivering_ = true;
    const quint64 session = session_;
    while (session == session_ && port_->isOpen() && port_->bytesAvailable() > 0)
        emit receiveData(port_->read(kBlockSize));
    delivering_ = false;
}

void TComm::onError(QSerialPort::SerialPortError error) {
    if (!open_)
        return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError)
        hangUp();
}

void TComm::checkDevice() {
    if (open_ && !lost_ && DeviceLost(openedName_, port_->handle()))
        hangUp();
}

void TComm::hangUp() {
    if (lost_)
        return;
    lost_ = true;
    watchdog_->stop();
    // Closing the device at once stops the read notifier: Qt 6.4 would otherwise report the
    // same read error again on every pass of the event loop.
    port_->close();
    const quint64 session = session_;
    QMetaObject::invokeMethod(
        this,
        [this, session]() {
            if (open_ && lost_ && session == session_)
                emit requestHangup();
        },
        Qt::QueuedConnection);
}

} // namespace platform
