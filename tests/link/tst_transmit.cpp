/*
 * Checks the bytes of each outgoing request, and that whatever the transmit path builds is
 * accepted by the receiver of the same protocol. Requests go through one shared transmit buffer to
 * a fake port, which copies each block, so earlier frames stay comparable after the buffer is
 * reused. Each request also pumps events once, even when the port is closed.
 */
#include "frame_helpers.h"

#include "link/transmit.h"

#include <QTest>

namespace {

struct Rig {
    proto::TxBuffer tx;
    FakePort port;
    int pumps = 0;
    // Must stay below tx and port, which are initialised first and handed to it.
    proto::TransmitPath path{tx, port, [this] { ++pumps; }};
};

} // namespace

class TestTransmit : public QObject {
    Q_OBJECT
  private slots:
    void fixedRequests();
    void writeFrames_data();
    void writeFrames();
    void everyBuiltFramePassesTheReceiver();
    void closedPortSendsNothingButPumps();
    void refusesPayloadsThatDoNotFit();
};

void TestTransmit::fixedRequests() {
    Rig rig;
    rig.path.SendReadAllRequest();
    rig.path.SendCommitRequest();
    // The frames differ in the control byte, 01 or 02. That raises the header check by 1, and the
    // checksum by 2 because it covers the header check as well.
    QCOMPARE(rig.port.written,
             (QList<QByteArray>{Hex("7E1F0501A55A0A2E01DA"), Hex("7E1F0502A55A0A2F01DC")}));
    QCOMPARE(rig.pumps, 2);
}

void TestTransmit::writeFrames_data() {
    QTest::addColumn<int>("objectId");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expectedStart");
    QTest::addColumn<QByteArray>("expectedEnd");
    // Length 0C is 2 data bytes plus 10. Bytes 1 to 6 add up to 0x16B, whose low byte 6B is the
    // header check; all bytes before the checksum add up to 0x2AE, sent high byte first.
    QTest::newRow("startup angle 90")
        << 0x62D9 << Hex("5A00") << Hex("7E1F050062D90C6B5A00") << Hex("02AE");
    QTest::newRow("speed and wheel")
        << 0x3203 << QByteArray(6, '\0') << Hex("7E1F050032031069") << QByteArray();
    QTest::newRow("assist, zero data")
        << 0x6010 << QByteArray(64, '\0') << Hex("7E1F050060104ADE") << QByteArray();
    // Same header as the row above although the data differ: the header check does not cover the
    // payload.
    QTest::newRow("assist, any data")
        << 0x6010 << QByteArray(64, '\xFF') << Hex("7E1F050060104ADE") << QByteArray();
    QTest::newRow("system") << 0x6011 << QByteArray(64, '\x10') << Hex("7E1F050060114ADF")
                            << QByteArray();
}

void TestTransmit::writeFrames() {
    QFETCH(int, objectId);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expectedStart);
    QFETCH(QByteArray, expectedEnd);
    Rig rig;
    rig.path.SendWriteFrame(std::uint8_t(objectId >> 8), std::uint8_t(objectId),
                            std::uint16_t(data.size()),
                            reinterpret_cast<const std::uint8_t*>(data.constData()));
    QCOMPARE(rig.port.written.size(), 1);
    const QByteArray frame = rig.port.written.first();
    QCOMPARE(frame.size(), data.size() + 10);
    QVERIFY(frame.startsWith(expectedStart));
    QCOMPARE(frame.mid(8, data.size()), data);
    // An empty expectedEnd matches any frame, so those rows leave the checksum to the receiver
    // test below.
    QVERIFY(frame.endsWith(expectedEnd));
    QCOMPARE(rig.tx.txLength, frame.size());
}

void TestTransmit::everyBuiltFramePassesTheReceiver() {
    Rig rig;
    rig.path.SendReadAllRequest();
    for (int n = 1; n <= proto::kMaxWritePayload; ++n) {
        QByteArray data(n, '\0');
        for (int i = 0; i < n; ++i) {
            // The values wrap from 0xFF to 0x00 at i = 16, so high and low bytes both occur in
            // longer payloads.
            data[i] = char(0xF0 + i);
        }
        rig.path.SendWriteFrame(0x60, 0x11, std::uint16_t(n),
                                reinterpret_cast<const std::uint8_t*>(data.constData()));
    }
    rig.path.SendCommitRequest();

    // A single receiver takes all frames in turn, so one that failed to reset after a frame would
    // lose the next.
    proto::FrameReceiver rx;
    RecordingSink sink;
    for (const QByteArray& frame : rig.port.written) {
        Feed(rx, frame, sink);
    }
    QCOMPARE(sink.frames, rig.port.written);
}

void TestTransmit::closedPortSendsNothingButPumps() {
    Rig rig;
    rig.port.open = false;
    rig.path.SendReadAllRequest();
    // The size is passed separately, as the second data byte is zero and would end a C string.
    rig.path.SendWriteFrame(0x62, 0xD9, 2, reinterpret_cast<const std::uint8_t*>("\x5A\x00"));
    rig.path.SendCommitRequest();
    QVERIFY(rig.port.written.isEmpty());
    QCOMPARE(rig.pumps, 3);
}

void TestTransmit::refusesPayloadsThatDoNotFit() {
    Rig rig;
    // 200 bytes cover the largest size tried, so each call names a range that exists and only the
    // size can be the reason for refusal.
    const QByteArray data(200, '\x01');
    for (int n : {0, 123, 200}) {
        rig.path.SendWriteFrame(0x60, 0x10, std::uint16_t(n),
                                reinterpret_cast<const std::uint8_t*>(data.constData()));
    }
    QVERIFY(rig.port.written.isEmpty());
}

QTEST_APPLESS_MAIN(TestTransmit)
#include "tst_transmit.moc"
