/*
 * Drives a whole session, from raw bytes in to callbacks, counters and image, and from request
 * calls to the blocks written to a fake port. The counter test replays each stream in several
 * cuts, because the statistics must depend on the bytes alone. The others check what a status
 * frame and a settings response change, and which frames the requests produce. Callbacks run
 * inside receive(), so what they observe is the session's state in the middle of handling a frame.
 */
#include "frame_helpers.h"

#include "link/session.h"
#include "settings/settings_image.h"

#include <QTest>

namespace {

const QByteArray kStatus = Hex("7E1F0501A55A0A2E01DA");

void Receive(proto::Session& session, const QByteArray& bytes) {
    session.receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    std::size_t(bytes.size()));
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT
  private slots:
    void counters_data();
    void counters();
    void statusAndResponses();
    void requests();
};

// Refused headers and failed checksums are counted apart. Bytes passed over while hunting for a
// header go to skipped, but those of a frame dropped for its checksum do not: the bad checksum row
// expects 0 skipped although 16 bytes were discarded.
void TestSession::counters_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("frames"); // dispatched
    QTest::addColumn<int>("badHeaders");
    QTest::addColumn<int>("badChecksums");
    QTest::addColumn<int>("skipped");

    const QByteArray a = Frame(0xC0, 0xA55A, Hex("0102"));
    const QByteArray b = Frame(0x00, 0x6000, QByteArray("HW-1.0"));
    QByteArray corrupted = b;
    corrupted[9] = char(corrupted[9] ^ 0x01);
    QByteArray badCheck = kStatus;
    // Turns the correct header check 0x2E into 0x2F.
    badCheck[7] = char(badCheck[7] + 1);
    QByteArray shortHeader = Hex("7E1F0501A55A0900");
    shortHeader[7] =
        char(proto::HeaderCheck(reinterpret_cast<const std::uint8_t*>(shortHeader.constData())));

    QTest::newRow("clean frames") << a + b << 2 << 0 << 0 << 0;
    // 0x7F is one off the start byte 0x7E and must be passed over like the rest.
    QTest::newRow("noise without a start byte") << Hex("0102037F") << 0 << 0 << 0 << 4;
    QTest::newRow("noise, then a frame") << Hex("0102037F") + a << 1 << 0 << 0 << 4;
    QTest::newRow("bad checksum") << corrupted + a << 1 << 0 << 1 << 0;
    // The rejected header's start byte and the bytes behind it up to the next start byte.
    QTest::newRow("header check wrong") << badCheck.left(8) + a << 1 << 1 << 0 << 8;
    QTest::newRow("length below 10") << shortHeader + a << 1 << 1 << 0 << 8;
    // 7E 00 7E 1F ... fails; hunting resumes at the second start byte, which begins a.
    QTest::newRow("false start before a frame") << Hex("7E00") + a << 1 << 1 << 0 << 2;
    // 00 and FF are skipped, then each of the three 7E bytes before the frame starts a header that
    // fails. That makes 3 bad headers, and 2 + 6 = 8 skipped bytes.
    QTest::newRow("stray start bytes") << Hex("00FF7E7E1F7E0512") + a << 1 << 3 << 0 << 8;
    // Bytes of a frame still being collected are neither dropped nor counted.
    QTest::newRow("frame not yet complete") << a + b.left(9) << 1 << 0 << 0 << 0;
}

// The counts do not depend on how the bytes are cut into data events.
void TestSession::counters() {
    QFETCH(QByteArray, stream);
    QFETCH(int, frames);
    QFETCH(int, badHeaders);
    QFETCH(int, badChecksums);
    QFETCH(int, skipped);
    // Whole stream, then 3 bytes, then 1 byte at a time. Each cut gets a new session, because the
    // counters add up over a session's life.
    for (const int piece : {int(stream.size()), 3, 1}) {
        FakePort port;
        int dispatched = 0;
        // Both callbacks raise the same number, so a + b gives 2: one status change and one stored
        // block. A frame of an unknown object would raise neither.
        proto::Session session(port, {.blockStored = [&](const settings::Block&) { ++dispatched; },
                                      .statusChanged = [&] { ++dispatched; }});
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            Receive(session, stream.mid(at, piece));
        }
        const proto::ReceiveCounters& c = session.counters();
        const QByteArray where = "events of " + QByteArray::number(piece) + " bytes";
        QVERIFY2(dispatched == frames, where);
        QVERIFY2(c.bytesReceived == std::uint64_t(stream.size()), where);
        QVERIFY2(c.badHeaders == std::uint64_t(badHeaders), where);
        QVERIFY2(c.badChecksums == std::uint64_t(badChecksums), where);
        QVERIFY2(c.bytesSkipped == std::uint64_t(skipped), where);
    }
}

void TestSession::statusAndResponses() {
    FakePort port;
    QList<std::uint16_t> stored;
    int statusCalls = 0;
    // Starts at -1 so that the 0 expected below proves the callback ran.
    std::int32_t counterWhenStored = -1;
    // The callback needs the session it is being passed to. The pointer is null during
    // construction and must be set before the first receive().
    proto::Session* self = nullptr;
    proto::Session session(port, {.blockStored =
                                      [&](const settings::Block& block) {
                                          stored.append(block.objectId);
                                          counterWhenStored = self->readCounter();
                                      },
                                  .statusChanged = [&] { ++statusCalls; }});
    self = &session;

    Receive(session, Frame(proto::statusDebuggerLinkedBit | proto::statusControllerOnlineBit |
                               proto::statusBusy1Bit,
                           proto::statusObjectId, Hex("1234")));
    QCOMPARE(statusCalls, 1);
    QCOMPARE(session.status().debuggerLinked, 1);
    QCOMPARE(session.status().controllerOnline, 1);
    QCOMPARE(session.status().busyFlag1, 1);
    QCOMPARE(session.status().statusData0, 0x12);

    // The pointer is used unchecked, which holds because 0x6002 is a known object.
    const settings::Block& block = *settings::BlockForObject(0x6002);
    Receive(session, Frame(0x00, 0x6002, QByteArray("EBM-250")));
    QCOMPARE(stored, QList<std::uint16_t>{0x6002});
    QCOMPARE(counterWhenStored, 0); // reported before it is counted
    QCOMPARE(session.readCounter(), 1);
    QCOMPARE(
        QByteArray(reinterpret_cast<const char*>(session.image().bytes.data() + block.offset), 7),
        QByteArray("EBM-250"));
    QCOMPARE(int(session.image().bytes[block.lengthAt()]), 7);

    // A frame of no known object is neither a status nor a response.
    Receive(session, Frame(0x00, 0x1234, QByteArray("x")));
    QCOMPARE(statusCalls, 1);
    QCOMPARE(session.readCounter(), 1);
}

void TestSession::requests() {
    FakePort port;
    int pumps = 0;
    proto::Session session(port, {.pumpEvents = [&] { ++pumps; }});
    // A nonzero start value makes the reset by sendReadAll() visible.
    session.setReadCounter(proto::responsesPerRead);
    session.sendReadAll();
    QCOMPARE(session.readCounter(), 0);
    QCOMPARE(port.written, QList<QByteArray>{kStatus});

    const settings::Block& block = settings::WritableBlocks[0];
    std::fill_n(session.image().bytes.begin() + block.offset, block.capacity, 0x33);
    session.sendWrite(block);
    // Different fill values, 0x33 in the session's own image and 0x44 in this one, show which
    // image each write took its payload from.
    settings::SettingsImage other;
    std::fill_n(other.bytes.begin() + block.offset, block.capacity, 0x44);
    session.sendWrite(block, other);
    session.sendCommit();
    QCOMPARE(port.written.size(), 4);
    // The payload is the block's full capacity, not just a used part of it.
    QCOMPARE(port.written[1],
             Frame(proto::cmdWrite, block.objectId, QByteArray(int(block.capacity), 0x33)));
    QCOMPARE(port.written[2],
             Frame(proto::cmdWrite, block.objectId, QByteArray(int(block.capacity), 0x44)));
    QCOMPARE(port.written[3], Frame(proto::cmdCommit, proto::statusObjectId, {}));
    // One pump for each of the four requests.
    QCOMPARE(pumps, 4);
}

QTEST_APPLESS_MAIN(TestSession)
#include "tst_session.moc"
