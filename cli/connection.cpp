#include "cli/connection.h"

#include "link/frame.h"
#include "platform/port_open_failure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace cli {

Failure PortOpenFailure(const QString& device, const platform::CommOpenError& error) {
    return Failure(ExitLink,
                   QStringLiteral("cannot open %1: %2")
                       .arg(device, platform::ExplainPortOpenFailure(
                                        device, error.error(), QString::fromStdString(error.what()))
                                        .text(u' ')));
}

namespace {

int g_interruptedBy = 0;

QString BlockName(const settings::Block& block) {
    return QString::fromStdString(settings::BlockLabel(block));
}

} // namespace

void Interrupt(int signal) {
    g_interruptedBy = signal;
    // Ends every event loop running now, and makes later ones return at once.
    QCoreApplication::exit(128 + signal);
}

QString SecondsText(Timeout timeout) {
    return QStringLiteral("%1 s").arg(double(timeout.count()) / 1000.0);
}

Connection::Connection(Progress progress, QObject* parent)
    : QObject(parent), m_progress(std::move(progress)),
      m_link(m_comm, {.pumpEvents = [] { QCoreApplication::processEvents(); },
                      .blockStored = [this](const settings::Block& block) { onBlockStored(block); },
                      .statusChanged = [this] { onStatusFrame(); }}) {
    connect(&m_comm, &platform::TComm::receiveData, this, &Connection::onData);
    connect(&m_comm, &platform::TComm::requestHangup, this, &Connection::onHangup);
}

Connection::~Connection() {
    m_comm.close();
}

void Connection::open(const QString& device) {
    m_device = device;
    m_comm.CommName = device;
    try {
        m_comm.open();
    } catch (const platform::CommOpenError& error) {
        throw PortOpenFailure(device, error);
    }
}

void Connection::onData(const QByteArray& bytes) {
    m_link.receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   std::size_t(bytes.size()));
}

void Connection::onStatusFrame() {
    const proto::LinkStatus& status = m_link.status();
    if (m_watchLink && m_linkLost.isEmpty()) {
        if (!status.debuggerLinked) {
            m_linkLost = QStringLiteral("the debugger lost its link to the controller");
        } else if (!status.controllerOnline) {
            m_linkLost = QStringLiteral("the controller went off line");
        }
    }
}

void Connection::onBlockStored(const settings::Block& block) {
    m_arrived.set(static_cast<std::size_t>(settings::BlockIndexForObject(block.objectId)));
    m_write.objectStored(block);
    // The dispatch counts the response after reporting it.
    if (m_reading && m_progress) {
        m_progress(QStringLiteral("Reading: %1 of %2 responses")
                       .arg(m_link.readCounter() + 1)
                       .arg(proto::responsesPerRead));
    }
}

void Connection::onHangup() {
    m_hungUp = true;
    m_comm.close();
    m_write.portLost(
        QStringLiteral("the debugger was removed (%1 is gone)").arg(m_device).toStdString());
}

void Connection::throwIfBroken() const {
    if (g_interruptedBy != 0) {
        throw Interrupted(g_interruptedBy);
    }
    if (m_hungUp) {
        throw Failure(ExitLink,
                      QStringLiteral("the debugger was removed (%1 is gone)").arg(m_device));
    }
    if (!m_linkLost.isEmpty()) {
        throw Failure(ExitLink, m_linkLost);
    }
}

bool Connection::waitUntil(const std::function<bool()>& done, Timeout timeout) {
    throwIfBroken();
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected after the session's own handlers, so the check sees the frames just received.
    connect(&m_comm, &platform::TComm::receiveData, &loop, [&] {
        if (done() || m_hungUp || !m_linkLost.isEmpty()) {
            loop.quit();
        }
    });
    connect(&m_comm, &platform::TComm::requestHangup, &loop, &QEventLoop::quit);
    timer.start(timeout);
    loop.exec();
    throwIfBroken();
    return done();
}

bool Connection::waitForStatus(Timeout timeout) {
    const std::uint64_t before = m_link.statusFrames();
    return waitUntil([&] { return m_link.statusFrames() > before; }, timeout);
}

void Connection::waitForLink(Timeout timeout) {
    if (!waitForStatus(timeout)) {
        throw Failure(ExitLink,
                      QStringLiteral("no status frame from the debugger on %1 within %2: %3")
                          .arg(m_device, SecondsText(timeout), receivedText()));
    }
    if (!m_link.status().debuggerLinked) {
        throw Failure(ExitLink, QStringLiteral("the debugger is not linked to the controller"));
    }
    if (!m_link.status().controllerOnline) {
        throw Failure(ExitLink, QStringLiteral("the controller is off line"));
    }
    m_watchLink = true;
}

QString Connection::missingObjects() const {
    QStringList names;
    for (std::size_t i = 0; i < settings::ParameterBlocks.size(); ++i) {
        if (!m_arrived.test(i)) {
            names.append(BlockName(settings::ParameterBlocks[i]));
        }
    }
    return names.join(QStringLiteral(", "));
}

QString Connection::receivedText() const {
    const proto::ReceiveCounters& c = m_link.counters();
    const auto count = [](std::uint64_t n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    return QStringLiteral("%1 received, %2 with a bad checksum, %3 with a bad header, %4 skipped")
        .arg(count(c.bytesReceived, "byte", "bytes"), count(c.badChecksums, "frame", "frames"),
             QString::number(c.badHeaders), count(c.bytesSkipped, "byte", "bytes"));
}

settings::SettingsImage Connection::readAll(Timeout timeout) {
    m_link.image() = {};
    m_arrived.reset();
    m_reading = true;
    if (m_progress) {
        m_progress(QStringLiteral("Reading: 0 of %1 responses").arg(proto::responsesPerRead));
    }
    m_link.sendReadAll();
    const bool complete = waitUntil(
        [&] { return m_arrived.all() && m_link.readCounter() >= proto::responsesPerRead; },
        timeout);
    m_reading = false;
    if (!complete) {
        if (!m_arrived.all()) {
            throw Failure(ExitLink,
                          QStringLiteral("the read did not complete within %1: missing %2; %3")
                              .arg(SecondsText(timeout), missingObjects(), receivedText()));
        }
        throw Failure(ExitLink,
                      QStringLiteral("the read did not complete within %1: %2 of %3 responses; %4")
                          .arg(SecondsText(timeout))
                          .arg(m_link.readCounter())
                          .arg(proto::responsesPerRead)
                          .arg(receivedText()));
    }
    return m_link.image();
}

proto::WriteOutcome Connection::writeAll(const settings::SettingsImage& image, bool verify,
                                         Timeout timeout) {
    using Clock = proto::WriteSequence::Clock;
    QEventLoop loop;
    QTimer tick;
    const auto advance = [&] {
        m_write.advance(Clock::now());
        if (m_write.finished()) {
            loop.quit();
        }
    };
    connect(&tick, &QTimer::timeout, &loop, advance);
    // After the session's own handlers, so the sequence sees the frames just received.
    connect(&m_comm, &platform::TComm::receiveData, &loop, advance);
    if (m_progress) {
        m_progress(QStringLiteral("Writing"));
    }
    m_write.start(image, verify, Clock::now(), {.timeout = timeout});
    if (!m_write.finished()) {
        tick.start(10);
        loop.exec();
    }
    if (!m_write.finished()) {
        // Only an end request leaves the loop early: nothing more goes out, and the report
        // says what did.
        m_write.portLost(
            QStringLiteral("interrupted by signal %1").arg(g_interruptedBy).toStdString());
    }
    return m_write.outcome();
}

} // namespace cli
