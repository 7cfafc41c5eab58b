#include "cli/station.h"

#include "cli/escape.h"
#include "cli/profile.h"
#include "cli/report.h"
#include "cli/writing.h"
#include "link/frame.h"
#include "link/write_sequence.h"
#include "platform/serial_port.h"
#include "platform/write_records.h"
#include "settings/fields.h"

#include <QTimer>
#include <bitset>

namespace cli {

namespace {

using Clock = proto::WriteSequence::Clock;

// How often a lost adapter is looked for again, and how often the steps are looked at.
constexpr std::chrono::milliseconds kReopenEvery{1000};
constexpr std::chrono::milliseconds kTick{10};

} // namespace

class Station::Adapter {
  public:
    Adapter(Station& station, QString device)
        : m_station(station), m_device(std::move(device)),
          m_link(m_comm, {.pumpEvents = {},
                          .blockStored = [this](const settings::Block& b) { onBlockStored(b); },
                          .statusChanged = [this] { onStatus(); }}) {
        m_comm.CommName = m_device;
        QObject::connect(&m_comm, &platform::TComm::receiveData, &m_comm,
                         [this](const QByteArray& bytes) { onData(bytes); });
        QObject::connect(&m_comm, &platform::TComm::requestHangup, &m_comm, [this] { onHangup(); });
        QObject::connect(&m_tick, &QTimer::timeout, &m_comm, [this] { onTick(); });
        m_tick.setInterval(kTick);
    }

    // Throws platform::CommOpenError.
    void open() {
        m_link.image() = {};
        m_comm.open();
        m_state = State::Waiting;
        m_tick.start();
    }

    // Opens the adapter, or reports it lost and looks for it again every second.
    void start() {
        try {
            open();
        } catch (const platform::CommOpenError& error) {
            lost(QString::fromStdString(PortOpenFailure(m_device, error).what()));
        }
    }

    void stop() {
        if (m_state == State::Writing) {
            m_write.portLost("interrupted");
            finishWrite();
        } else if (m_state == State::Reading) {
            fail(ExitLink, QStringLiteral("interrupted while reading"));
        }
        m_tick.stop();
        m_comm.close();
        m_state = State::Closed;
    }

  private:
    enum class State { Closed, Waiting, Reading, Writing, Leaving };

    bool controllerHere() const {
        const proto::LinkStatus& status = m_link.status();
        return status.debuggerLinked && status.controllerOnline;
    }

    void onData(const QByteArray& bytes) {
        m_link.receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       std::size_t(bytes.size()));
        onTick();
    }

    void onStatus() {
        if (m_state == State::Waiting && controllerHere()) {
            startRead();
        } else if (m_state == State::Reading && !controllerHere()) {
            fail(ExitLink, m_link.status().debuggerLinked
                               ? QStringLiteral("the controller went off line while reading")
                               : QStringLiteral("the debugger lost its link while reading"));
        } else if (m_state == State::Leaving && !controllerHere()) {
            m_state = State::Waiting;
        }
    }

    void onBlockStored(const settings::Block& block) {
        m_arrived.set(std::size_t(settings::BlockIndexForObject(block.objectId)));
        m_write.objectStored(block);
    }

    void onTick() {
        const Clock::time_point now = Clock::now();
        switch (m_state) {
        case State::Reading:
            if (m_arrived.all() && m_link.readCounter() >= proto::responsesPerRead) {
                readDone();
            } else if (now >= m_deadline) {
                fail(ExitLink, QStringLiteral("the read did not complete within %1")
                                   .arg(SecondsText(m_station.m_setup.timeout)));
            }
            break;
        case State::Writing:
            m_write.advance(now);
            if (m_write.finished()) {
                finishWrite();
            }
            break;
        case State::Closed:
            if (now >= m_deadline) {
                reopen();
            }
            break;
        case State::Waiting:
        case State::Leaving:
            break;
        }
    }

    void onHangup() {
        const QString why = QStringLiteral("the adapter was removed (%1 is gone)").arg(m_device);
        m_comm.close();
        if (m_state == State::Writing) {
            m_write.portLost(why.toStdString());
            finishWrite();
        } else if (m_state == State::Reading) {
            fail(ExitLink, why);
        }
        lost(why);
    }

    void lost(const QString& why) {
        m_state = State::Closed;
        m_deadline = Clock::now() + kReopenEvery;
        m_tick.start();
        adapterReport(BikeReport::Result::Lost, why);
    }

    void reopen() {
        try {
            open();
            adapterReport(BikeReport::Result::Back, QStringLiteral("the adapter is back"));
        } catch (const platform::CommOpenError&) {
            m_deadline = Clock::now() + kReopenEvery;
        }
    }

    void adapterReport(BikeReport::Result result, const QString& why) {
        BikeReport report;
        report.time = QDateTime::currentDateTime();
        report.adapter = m_device;
        report.result = result;
        report.why = why;
        report.profile = QString::fromStdString(m_station.m_setup.profile.name);
        report.profileSha256 = m_station.m_setup.profileSha256;
        m_station.m_reporter(report);
    }

    void startRead() {
        m_report = {};
        m_link.image() = {};
        m_arrived.reset();
        m_state = State::Reading;
        m_deadline = Clock::now() + m_station.m_setup.timeout;
        m_link.sendReadAll();
    }

    void readDone() {
        const StationSetup& setup = m_station.m_setup;
        const settings::SettingsImage before = m_link.image();
        m_report.serialNumber = EscapeControls(
            QString::fromLatin1(settings::BlockText(before, settings::serialNumber)));
        m_report.model =
            EscapeControls(QString::fromLatin1(settings::BlockText(before, settings::modelName)));
        if (!setup.again && m_station.m_done.contains(m_report.serialNumber)) {
            finish(BikeReport::Result::Skipped, ExitOk,
                   QStringLiteral("already done in this run (--again writes it again)"));
            return;
        }
        // The same serial number on two adapters at once: one bike, or a copied one.
        if (!m_station.m_serving.insert(m_report.serialNumber).second) {
            finish(BikeReport::Result::Skipped, ExitOk,
                   QStringLiteral("the same serial number is being written on another adapter"));
            return;
        }
        m_serving = m_report.serialNumber;
        const QString mismatch = ProfileMismatch(setup.profile, before);
        if (!mismatch.isEmpty() && !setup.force) {
            fail(ExitUsage, mismatch);
            return;
        }
        const AppliedProfile applied =
            ApplyProfile(before, setup.profile, WheelSizesAllowed(setup.force));
        if (!applied.errors.empty()) {
            QStringList reasons;
            for (const rules::InputError& e : applied.errors) {
                reasons.append(QStringLiteral("line %1: %2").arg(e.line).arg(InputErrorText(e)));
            }
            fail(ExitUsage, reasons.join(QStringLiteral("; ")));
            return;
        }
        m_before = before;
        m_prepared = settings::PrepareWrite(applied.image);
        m_changes = Diff(before, settings::WithWrittenBlocks(before, m_prepared));
        if (m_changes.equal()) {
            m_station.m_done.insert(m_report.serialNumber);
            m_report.holds = before;
            finish(BikeReport::Result::Ok, ExitOk,
                   QStringLiteral("nothing to change: it holds the profile's settings"));
            return;
        }
        try {
            const QString beforeCopy = KeepBeforeCopy(setup.files, before);
            m_journal = BeginJournal(setup.history, setup.files,
                                     {QStringLiteral("ebikeset-cli"),
                                      m_device,
                                      before,
                                      beforeCopy,
                                      m_changes,
                                      QString::fromStdString(setup.profile.name),
                                      setup.profileSha256,
                                      {}});
        } catch (const Failure& failure) {
            fail(failure.exitCode(), QString::fromStdString(failure.what()));
            return;
        }
        m_state = State::Writing;
        m_write.start(m_prepared, true, Clock::now(), {.timeout = setup.timeout});
    }

    void finishWrite() {
        const proto::WriteOutcome& outcome = m_write.outcome();
        const QString historyError = FinishJournal(m_journal, outcome, m_prepared);
        const WriteVerdict verdict = JudgeWrite(outcome, m_prepared);
        QString why = verdict.why;
        if (!historyError.isEmpty()) {
            why += (why.isEmpty() ? QString() : QStringLiteral("; ")) + historyError;
        }
        if (verdict.readBack) {
            for (const settings::Difference& d : verdict.readBack->values) {
                m_report.notTaken.append(QString::fromStdString(d.name));
            }
        }
        if (verdict.exitCode == ExitOk) {
            m_station.m_done.insert(m_report.serialNumber);
            m_report.holds = outcome.readBack;
            m_report.before = m_before;
            QStringList changed;
            for (const settings::Difference& d : m_changes.values) {
                changed.append(QString::fromStdString(d.name));
            }
            finish(BikeReport::Result::Ok, ExitOk,
                   QStringLiteral("written and read back alike: %1%2")
                       .arg(changed.join(QStringLiteral(", ")),
                            historyError.isEmpty() ? QString() : QStringLiteral("; ") + why));
            return;
        }
        fail(verdict.exitCode, why);
    }

    void fail(int exitCode, const QString& why) {
        finish(BikeReport::Result::Failed, exitCode, why);
    }

    // Reports the bike and waits for it to leave.
    void finish(BikeReport::Result result, int exitCode, const QString& why) {
        m_report.time = QDateTime::currentDateTime();
        m_report.profile = QString::fromStdString(m_station.m_setup.profile.name);
        m_report.profileSha256 = m_station.m_setup.profileSha256;
        m_report.adapter = m_device;
        m_report.result = result;
        m_report.exitCode = exitCode;
        m_report.why = why;
        m_state = controllerHere() ? State::Leaving : State::Waiting;
        if (!m_serving.isEmpty()) {
            m_station.m_serving.erase(m_serving);
            m_serving.clear();
        }
        m_station.m_reporter(m_report);
    }

    Station& m_station;
    QString m_device;
    platform::TComm m_comm;
    proto::Session m_link;
    proto::WriteSequence m_write{m_link};
    QTimer m_tick;
    State m_state = State::Closed;
    Clock::time_point m_deadline{};
    std::bitset<settings::ParameterBlocks.size()> m_arrived;
    BikeReport m_report;
    settings::SettingsImage m_before; // as read, before the write
    settings::SettingsImage m_prepared;
    ImageDiff m_changes;
    std::optional<platform::WriteJournal> m_journal;
    QString m_serving; // the serial number this adapter holds in m_station.m_serving
};

Station::Station(StationSetup setup, Reporter reporter, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_reporter(std::move(reporter)) {}

Station::~Station() = default;

void Station::start() {
    for (const QString& device : m_setup.devices) {
        m_adapters.push_back(std::make_unique<Adapter>(*this, device));
        m_adapters.back()->start();
    }
}

void Station::stop() {
    for (const auto& adapter : m_adapters) {
        adapter->stop();
    }
}

} // namespace cli
