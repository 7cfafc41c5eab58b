// Drives the simulated debugger through the other side of its pty, as the tool would.
#include "link/dispatch.h"
#include "link/frame.h"
#include "link/transmit.h"
#include "settings/fields.h"
#include "sim/simulated_debugger.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using settings::SettingsImage;

namespace {

// Upper bound for each wait, both in pumpUntil and in waitForFrames. A passing test leaves as soon
// as its condition holds, so only a failure or a hang-up case that never ends takes this long.
constexpr auto kTimeout = 10s;

// The tool's end of the line: raw reads cut into frames and dispatched into a fresh image.
class Line : public proto::FrameSink, public proto::BlockWriter {
  public:
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. O_NONBLOCK lets
    // pumpUntil read even when poll timed out; a blocking read there would run past the deadline.
    // A failed open leaves m_fd at -1, which the tests check through isOpen() before pumping.
    explicit Line(const std::string& path)
        : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~Line() override {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    bool isOpen() const { return m_fd >= 0; }

    // Status frames are copied before dispatch because the dispatcher keeps just the latest state
    // in status, while the tests also need the history. The object id is big-endian in bytes 4 and
    // 5: 0x60, 0x10 gives 0x6010.
    void DispatchFrame(const proto::FrameReceiver& received) override {
        const Bytes frame(received.rxBuffer.begin(),
                          received.rxBuffer.begin() + received.expectedLength);
        if ((frame[4] << 8 | frame[5]) == proto::statusObjectId) {
            statusFrames.push_back(frame);
        }
        dispatcher.DispatchFrame(received);
    }

    // Records the block before writing it, so sent lists attempts in order and can be compared
    // with what the debugger received. A short write and an error (-1) both differ from count and
    // return false.
    bool writeBlock(const std::uint8_t* data, std::uint16_t count) override {
        sent.emplace_back(data, data + count);
        return write(m_fd, data, count) == count;
    }

    // Reads and dispatches until done() holds, the line is gone or the time-out passes.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        // The condition is tested once per read, not once per frame. One read may carry several
        // frames, so a state that comes and goes within it is missed here; busySeen covers that
        // case.
        while (!done() && !gone && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The 20 ms limit makes the loop return to its deadline check on a silent line. The
            // result can be ignored because the non-blocking read that follows finds out for
            // itself whether there is data.
            poll(&pfd, 1, 20);
            std::uint8_t buffer[4096];
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got > 0) {
                proto::AVS1ReceiveData(m_rx, buffer, static_cast<std::size_t>(got), *this);
            } else if (got == 0 || errno == EIO) {
                gone = true;
            }
        }
        return done();
    }

    // Searches the recorded frames rather than status, since a busy bit may already have dropped
    // by the time a test looks.
    bool busySeen(std::uint8_t bit) const {
        for (const Bytes& frame : statusFrames) {
            if (frame[3] & bit) {
                return true;
            }
        }
        return false;
    }

    // The dispatcher updates status, readCounter and image in place, so these must stay declared
    // ahead of it to be constructed first.
    proto::LinkStatus status;
    std::int32_t readCounter = 0;
    SettingsImage image;
    proto::Dispatcher dispatcher{status, readCounter, image};
    std::vector<Bytes> statusFrames;
    std::vector<Bytes> sent;
    bool gone = false;

  private:
    int m_fd;
    // Lives as long as the line, so a frame split over two reads is completed by the second one.
    proto::FrameReceiver m_rx;
};

Bytes BlockBytes(const SettingsImage& image, const settings::Block& block) {
    return Bytes(image.bytes.begin() + block.offset, image.bytes.begin() + block.end());
}

} // namespace

// Each _data slot supplies the rows for the slot of the same name. Apart from the image test,
// every row builds its own debugger and then a Line on its devicePath(); reverse destruction
// closes the Line first.
class TestSimulatedDebugger : public QObject {
    Q_OBJECT

  private slots:
    void defaultImageSurvivesAnUneditedWrite();
    void statusBits_data();
    void statusBits();
    void readAll_data();
    void readAll();
    void writeAndCommit_data();
    void writeAndCommit();
    void hangUp_data();
    void hangUp();
};

// Every editable value lies in its window range and the levels are in order, so writing back
// what was read changes nothing.
void TestSimulatedDebugger::defaultImageSurvivesAnUneditedWrite() {
    const SettingsImage image = sim::DefaultControllerImage();
    QCOMPARE(settings::PrepareWrite(image), image);
    QCOMPARE(settings::BlockText(image, settings::hardwareVersion), std::string("HW-V2.1"));
    QCOMPARE(settings::BlockText(image, settings::serialNumber), std::string("VT5M2024110701"));
    QCOMPARE(settings::WheelSizeText(settings::Get(image, settings::wheelSizeCode)),
             std::string("27.5"));
    QVERIFY(image.bytes[settings::assistBlock.offset] != 0); // carried
}

void TestSimulatedDebugger::statusBits_data() {
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("online");
    QTest::newRow("linked, on line") << true << true;
    QTest::newRow("not linked") << false << true;
    QTest::newRow("controller off line") << true << false;
}

void TestSimulatedDebugger::statusBits() {
    QFETCH(bool, linked);
    QFETCH(bool, online);
    sim::Options options;
    options.debuggerLinked = linked;
    options.controllerOnline = online;
    sim::SimulatedDebugger debugger(options);
    debugger.start();
    Line line(debugger.devicePath());
    QVERIFY(line.isOpen());

    // No request has been sent, so two frames show that the debugger reports status repeatedly by
    // itself.
    QVERIFY(line.pumpUntil([&] { return line.statusFrames.size() >= 2; }));
    for (const Bytes& frame : line.statusFrames) {
        QCOMPARE(frame.size(), std::size_t{12});
    }
    QCOMPARE(line.status.debuggerLinked, std::uint8_t{linked});
    QCOMPARE(line.status.controllerOnline, std::uint8_t{online});
    QCOMPARE(line.status.busyFlag0, std::uint8_t{0});
    QCOMPARE(line.status.busyFlag1, std::uint8_t{0});

    // The switches are flipped one after the other, each awaited separately, so a change of one
    // flag cannot stand in for the other.
    debugger.setDebuggerLinked(!linked);
    QVERIFY(line.pumpUntil([&] { return line.status.debuggerLinked == !linked; }));
    debugger.setControllerOnline(!online);
    QVERIFY(line.pumpUntil([&] { return line.status.controllerOnline == !online; }));
}

// Unscoped so that the values convert to the int column of readAll_data. Noisy combines Garbage,
// Chunks and Paced.
enum Mode {
    Clean,
    Garbage,
    Chunks,
    Paced,
    Noisy,
    Missing,
    MissingRepeated,
    Corrupt,
    Offline,
    NotLinked
};

void TestSimulatedDebugger::readAll_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("responses");
    // Object whose block must stay zero after the read, or 0 when no single block is singled out.
    // Leaving out or corrupting one object lowers the expected count from 9 to 8.
    QTest::addColumn<int>("absentObject");
    QTest::newRow("clean") << int{Clean} << 9 << 0;
    QTest::newRow("garbage between frames") << int{Garbage} << 9 << 0;
    QTest::newRow("random chunks") << int{Chunks} << 9 << 0;
    QTest::newRow("paced") << int{Paced} << 9 << 0;
    QTest::newRow("garbage, chunks, paced") << int{Noisy} << 9 << 0;
    QTest::newRow("missing 0x6002") << int{Missing} << 8 << 0x6002;
    QTest::newRow("missing the repeated object") << int{MissingRepeated} << 8 << 0x6000;
    QTest::newRow("corrupt 0x6010") << int{Corrupt} << 8 << 0x6010;
    QTest::newRow("controller off line") << int{Offline} << 0 << 0;
    QTest::newRow("debugger not linked") << int{NotLinked} << 0 << 0;
}

void TestSimulatedDebugger::readAll() {
    QFETCH(int, mode);
    QFETCH(int, responses);
    QFETCH(int, absentObject);
    sim::Options options;
    options.garbage = mode == Garbage || mode == Noisy;
    options.chunks = mode == Chunks || mode == Noisy;
    options.seed = 1234;
    options.paced = mode == Paced || mode == Noisy;
    options.controllerOnline = mode != Offline;
    options.debuggerLinked = mode != NotLinked;
    if (mode == Missing || mode == MissingRepeated) {
        options.missingObject = static_cast<std::uint16_t>(absentObject);
    }
    if (mode == Corrupt) {
        options.corruptObject = static_cast<std::uint16_t>(absentObject);
    }
    sim::SimulatedDebugger debugger(options);
    debugger.start();
    Line line(debugger.devicePath());
    QVERIFY(line.isOpen());
    QVERIFY(line.pumpUntil([&] { return !line.statusFrames.empty(); }));

    proto::TxBuffer tx;
    proto::TransmitPath(tx, line).SendReadAllRequest();
    // The request must have arrived before the switch below. Otherwise the new status could
    // overtake the responses and no longer mark their end, and the request would meet the wrong
    // controller state.
    QVERIFY(debugger.waitForFrames(1, kTimeout));
    // The status frame of this switch is queued behind every response to the request.
    debugger.setControllerOnline(!options.controllerOnline);
    QVERIFY(
        line.pumpUntil([&] { return line.status.controllerOnline != options.controllerOnline; }));

    QCOMPARE(line.readCounter, responses);
    const SettingsImage expected = debugger.image();
    for (const settings::Block& block : settings::ParameterBlocks) {
        const Bytes got = BlockBytes(line.image, block);
        // The line starts with a zeroed image, so a block that was never delivered, or was
        // rejected as corrupt, still reads as all zeros.
        if (responses == 0 || block.objectId == absentObject) {
            QVERIFY2(got == Bytes(got.size(), 0), block.name.data());
        } else {
            QVERIFY2(got == BlockBytes(expected, block), block.name.data());
        }
    }
    QCOMPARE(line.busySeen(0x01), responses > 0);
}

void TestSimulatedDebugger::writeAndCommit_data() {
    QTest::addColumn<int>("ignoredObject");
    QTest::newRow("all applied") << 0;
    QTest::newRow("assist writes ignored") << 0x6010;
}

void TestSimulatedDebugger::writeAndCommit() {
    QFETCH(int, ignoredObject);
    sim::Options options;
    if (ignoredObject != 0) {
        options.ignoreWriteObject = static_cast<std::uint16_t>(ignoredObject);
    }
    sim::SimulatedDebugger debugger(options);
    debugger.start();
    Line line(debugger.devicePath());
    QVERIFY(line.isOpen());
    QVERIFY(line.pumpUntil([&] { return !line.statusFrames.empty(); }));

    const SettingsImage original = debugger.image();
    SettingsImage edited = original;
    settings::Set(edited, settings::speedLimit, 3200);
    settings::Set(edited, settings::startupAngle, 120);
    settings::Set(edited, settings::rampCurve2, 450);
    for (std::size_t level = 0; level < 9; ++level) {
        settings::Set(edited, settings::levelAcceleration, 8, level);
        settings::Set(edited, settings::levelSpeedLimit, 100, level);
    }

    proto::TxBuffer tx;
    proto::TransmitPath transmit(tx, line);
    // Sends whole blocks from the edited image, not just the changed fields.
    for (const settings::Block& block : settings::WritableBlocks) {
        transmit.SendWriteFrame(block.objectHigh(), block.objectLow(),
                                static_cast<std::uint16_t>(block.capacity),
                                edited.bytes.data() + block.offset);
    }
    // The count is cumulative: four block writes here, then the commit as the fifth frame. Adding
    // a writable block means raising both numbers. Until the commit, the writes must not show in
    // the committed image.
    QVERIFY(debugger.waitForFrames(4, kTimeout));
    QCOMPARE(debugger.committedImage(), original);

    transmit.SendCommitRequest();
    QVERIFY(debugger.waitForFrames(5, kTimeout));
    SettingsImage expected = edited;
    // An ignored object keeps its original bytes, so they are put back into the expectation. A
    // null result leaves expected equal to edited.
    if (const settings::Block* ignored = settings::BlockForObject(ignoredObject)) {
        std::copy_n(original.bytes.begin() + ignored->offset, ignored->capacity + 1,
                    expected.bytes.begin() + ignored->offset);
    }
    // Guards the comparison below: if no edit were left in the expectation, a debugger that
    // dropped every write would pass.
    QVERIFY(expected != original);
    QCOMPARE(debugger.image(), expected);
    QCOMPARE(debugger.receivedFrames(), line.sent);

    // The commit has taken effect once its busy bit dropped.
    QVERIFY(line.pumpUntil([&] { return line.busySeen(0x02) && line.status.busyFlag1 == 0; }));
    QCOMPARE(debugger.committedImage(), expected);
}

void TestSimulatedDebugger::hangUp_data() {
    QTest::addColumn<int>("afterBytes");
    QTest::newRow("on request") << 0;
    QTest::newRow("after 30 bytes") << 30;
}

void TestSimulatedDebugger::hangUp() {
    QFETCH(int, afterBytes);
    sim::Options options;
    if (afterBytes > 0) {
        options.hangUpAfterBytes = static_cast<std::size_t>(afterBytes);
    }
    sim::SimulatedDebugger debugger(options);
    debugger.start();
    Line line(debugger.devicePath());
    QVERIFY(line.isOpen());
    if (afterBytes == 0) {
        QVERIFY(line.pumpUntil([&] { return !line.statusFrames.empty(); }));
        debugger.hangUp();
    }
    // The condition never holds, so pumping ends on hang-up or time-out and returns false in both
    // cases; line.gone tells them apart.
    QVERIFY(line.pumpUntil([] { return false; }) || line.gone);
    QVERIFY(line.gone);
    QVERIFY(debugger.hungUp());
    if (afterBytes > 0) {
        // The limit is exact and need not fall on a frame boundary: with 12-byte status frames, 30
        // bytes are two whole frames and 6 bytes of a third.
        QCOMPARE(debugger.bytesSent(), std::size_t(afterBytes));
    }
}

// Runs without an application object; the tests need no Qt event loop because pumpUntil polls the
// descriptor directly.
QTEST_APPLESS_MAIN(TestSimulatedDebugger)
#include "tst_simulated_debugger.moc"
