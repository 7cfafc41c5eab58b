#pragma once
#include "link/session.h"
#include "link/write_sequence.h"
#include "platform/serial_port.h"
#include "settings/settings_image.h"

#include <QObject>
#include <QString>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace cli {

// Exit codes of the command-line tool.
enum ExitCode : int {
    ExitOk = 0,
    ExitDifferent = 1,
    ExitUsage = 2,
    ExitLink = 3,
    ExitVerify = 4,
    ExitUnchecked = 5,
};

// Ends a command: the message is printed as one line and the process exits with exitCode.
class Failure : public std::runtime_error {
  public:
    Failure(int exitCode, const QString& message)
        : std::runtime_error(message.toStdString()), m_exitCode(exitCode) {}
    int exitCode() const { return m_exitCode; }

  private:
    int m_exitCode;
};

// The failure of opening device, with the reason the user can act on.
Failure PortOpenFailure(const QString& device, const platform::CommOpenError& error);

// The system asked the program to end (SIGINT, SIGTERM) while it waited for the debugger.
class Interrupted : public std::exception {
  public:
    explicit Interrupted(int signal) : m_signal(signal) {}
    int signal() const { return m_signal; }
    const char* what() const noexcept override { return "interrupted"; }

  private:
    int m_signal;
};

// Ends the wait in progress and every later one with Interrupted, so the command unwinds and
// closes its port; called when the system asks the program to end.
void Interrupt(int signal);

using Timeout = std::chrono::milliseconds;

// One connection to the debugger: the serial component feeding a protocol session and carrying
// its requests. Every wait runs the event loop until its condition holds, the time-out
// passes, the device is lost or the link drops; nothing busy-waits.
class Connection : public QObject {
    Q_OBJECT

  public:
    using Progress = std::function<void(const QString&)>;

    explicit Connection(Progress progress = {}, QObject* parent = nullptr);
    ~Connection() override;

    // Throws Failure (ExitLink) when the device cannot be opened.
    void open(const QString& device);
    // Waits for the first status frame; it must report the debugger linked and the controller
    // on line. From then on a status frame reporting otherwise ends the session.
    void waitForLink(Timeout timeout);
    // Sends the read-all request and waits until every parameter object has arrived and nine
    // responses were counted, as the window counts a complete read.
    settings::SettingsImage readAll(Timeout timeout);
    // Runs the write sequence: the four writable blocks of image and the commit, the end of the
    // write and, with verify, the read-back. Reports what happened rather than throwing.
    proto::WriteOutcome writeAll(const settings::SettingsImage& image, bool verify,
                                 Timeout timeout);
    // Waits for the next status frame; false when none arrives within the time-out. A lost
    // link does not end this wait, a lost device does.
    bool waitForStatus(Timeout timeout);
    // What the last status frame reported.
    const proto::LinkStatus& status() const { return m_link.status(); }

    // What arrived and what the receiver dropped, for a time-out: "N bytes received, ...".
    QString receivedText() const;

    // Bytes received since the session was opened.
    std::uint64_t bytesReceived() const { return m_link.counters().bytesReceived; }

  private:
    void onData(const QByteArray& bytes);
    void onHangup();
    void onStatusFrame();
    void onBlockStored(const settings::Block& block);
    // Runs the event loop until done() holds or the time-out passes; throws on device loss or
    // a dropped link. Returns done().
    bool waitUntil(const std::function<bool()>& done, Timeout timeout);
    void throwIfBroken() const;
    QString missingObjects() const;

    Progress m_progress;
    platform::TComm m_comm;
    proto::Session m_link;

    QString m_device;
    bool m_watchLink = false; // a lost link or controller ends the session
    QString m_linkLost;       // why the link ended, empty while it holds
    bool m_hungUp = false;
    bool m_reading = false;
    std::bitset<8> m_arrived; // parameter objects stored since the read-all request
    proto::WriteSequence m_write{m_link};
};

// Text of a time-out in seconds for messages: "5 s", "0.5 s".
QString SecondsText(Timeout timeout);

} // namespace cli
