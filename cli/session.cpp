#include "cli/session.h"

#include "link/frame.h"
#include "platform/port_open_failure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace cli {

namespace {

constexpr Timeout kWritePause{50};

int g_interruptedBy = 0;

QString BlockName(const settings::Block& block) {
    return QStringLiteral("%1 (0x%2)")
        .arg(QString::fromLatin1(block.name.data(), qsizetype(block.name.size())),
             QString::number(block.objectId, 16).toUpper().rightJustified(4, QLatin1Char('0')));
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

Session::Session(Progress progress, QObject* parent)
    : QObject(parent), m_progress(std::move(progress)),
      m_link(m_comm, {.pumpEvents = [] { QCoreApplication::processEvents(); },
                      .blockStored = [this](const settings::Block& block) { onBlockStored(block); },
                      .statusChanged = [this] { onStatusFrame(); }}) {
    connect(&m_comm, &platform::TComm::receiveData, this, &Session::onData);
    connect(&m_comm, &platform::TComm::requestHangup, this, &Session::onHangup);
}

Session::~Session() {
    m_comm.close();
}

void Session::open(const QString& device) {
    m_device = device;
    m_comm.CommName = device;
    m_comm.BaudRate = 115200;
    try {
        m_comm.open();
    } catch (const platform::CommOpenError& error) {
        throw Failure(ExitLink, QStringLiteral("cannot open %1: %2")
                                    .arg(device, platform::ExplainPortOpenFailure(
                                                     device, error.error(),
                                                     QString::fromStdString(error.what()))
                                                     .text(u' ')));
    }
}

void Session::onData(const QByteArray& bytes) {
    m_link.receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   std::size_t(bytes.size()));
}

void Session::onStatusFrame() {
    ++m_statusFrames;
    const proto::LinkStatus& status = m_link.status();
    m_notBusy = status.busyFlag0 == 0 && status.busyFlag1 == 0;
    if (m_watchLink && m_linkLost.isEmpty()) {
        if (!status.debuggerLinked) {
            m_linkLost = QStringLiteral("the debugger lost its link to the controller");
        } else if (!status.controllerOnline) {
            m_linkLost = QStringLiteral("the controller went off line");
        }
    }
}

void Session::onBlockStored(const settings::Block& block) {
    m_arrived.set(static_cast<std::size_t>(settings::BlockIndexForObject(block.objectId)));
    // The dispatch counts the response after reporting it.
    if (m_reading && m_progress) {
        m_progress(QStringLiteral("Reading: %1 of %2 responses")
                       .arg(m_link.readCounter() + 1)
                       .arg(proto::responsesPerRead));
    }
}

void Session::onHangup() {
    m_hungUp = true;
    m_comm.close();
}

void Session::throwIfBroken() const {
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

bool Session::waitUntil(const std::function<bool()>& done, Timeout timeout) {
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

void Session::pause(Timeout duration) {
    waitUntil([] { return false; }, duration);
}

bool Session::waitForStatus(Timeout timeout) {
    const std::uint64_t before = m_statusFrames;
    return waitUntil([&] { return m_statusFrames > before; }, timeout);
}

void Session::waitForLink(Timeout timeout) {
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

QString Session::missingObjects() const {
    QStringList names;
    for (std::size_t i = 0; i < settings::ParameterBlocks.size(); ++i) {
        if (!m_arrived.test(i)) {
            names.append(BlockName(settings::ParameterBlocks[i]));
        }
    }
    return names.join(QStringLiteral(", "));
}

QString Session::receivedText() const {
    const proto::ReceiveCounters& c = m_link.counters();
    const auto count = [](std::uint64_t n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    return QStringLiteral("%1 received, %2 with a bad checksum, %3 with a bad header, %4 skipped")
        .arg(count(c.bytesReceived, "byte", "bytes"), count(c.badChecksums, "frame", "frames"),
             QString::number(c.badHeaders), count(c.bytesSkipped, "byte", "bytes"));
}

settings::SettingsImage Session::readAll(Timeout timeout) {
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

void Session::writeAll(const settings::SettingsImage& image, Timeout timeout) {
    QStringList sent;
    bool committed = false;
    try {
        const auto& blocks = settings::WritableBlocks;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const settings::Block& block = blocks[i];
            if (m_progress) {
                m_progress(QStringLiteral("Writing: %1 (%2 of %3)")
                               .arg(BlockName(block))
                               .arg(i + 1)
                               .arg(blocks.size()));
            }
            throwIfBroken();
            m_link.sendWrite(block, image);
            sent.append(BlockName(block));
            pause(kWritePause);
        }
        if (m_progress) {
            m_progress(QStringLiteral("Writing: commit"));
        }
        throwIfBroken();
        m_link.sendCommit();
        committed = true;
        // The debugger raises a busy bit while it applies the writes; a status frame without
        // one, a pause after the commit, tells that it is done.
        pause(kWritePause);
        const std::uint64_t before = m_statusFrames;
        if (!waitUntil([&] { return m_statusFrames > before && m_notBusy; }, timeout)) {
            throw Failure(ExitLink,
                          QStringLiteral("the debugger did not report the end of the write "
                                         "within %1")
                              .arg(SecondsText(timeout)));
        }
    } catch (const Failure& failure) {
        if (sent.isEmpty()) {
            throw;
        }
        throw Failure(
            failure.exitCode(),
            QStringLiteral("%1; sent before that: %2; the commit %3")
                .arg(QString::fromStdString(failure.what()), sent.join(QStringLiteral(", ")),
                     committed ? QStringLiteral("was sent") : QStringLiteral("was not sent")));
    }
}

} // namespace cli
