/*
 * Feeds complete frames through a real receiver into the dispatcher and checks what changes in the
 * records it writes. Status frames, object 0xA55A, must alter only the link status. Frames of a
 * known settings object must land in that object's block of the image, raise the read counter and
 * be reported through the callback; frames of other objects must change nothing. Each test builds
 * a new Rig, whose image is prefilled with a pattern, and compares it with a copy taken before
 * feeding.
 */
#include "frame_helpers.h"

#include "link/dispatch.h"

#include <QTest>

using settings::SettingsImage;

namespace {

// Receiver, dispatch and the records they write, as the application owns them.
struct Rig {
    proto::FrameReceiver rx;
    proto::LinkStatus status;
    std::int32_t readCounter = 0;
    SettingsImage image;
    QList<std::uint16_t> shown;
    // Declared last because members are initialised in declaration order and the dispatcher is
    // given the ones above. The callback captures this, so a copied Rig would still report into
    // the original's list; keep each Rig in place.
    proto::Dispatcher dispatcher{status, readCounter, image,
                                 [this](const settings::Block& b) { shown.append(b.objectId); }};

    Rig() {
        // A recognisable image, so any stray write shows.
        for (std::size_t i = 0; i < image.bytes.size(); ++i) {
            image.bytes[i] = std::uint8_t(0xA0 + i % 7);
        }
    }
    void feed(const QByteArray& bytes) { Feed(rx, bytes, dispatcher); }
};

// Copies a range of the image, so that later changes to the image do not alter the result.
QByteArray Bytes(const SettingsImage& image, std::size_t from, std::size_t count) {
    return QByteArray(reinterpret_cast<const char*>(image.bytes.data() + from), int(count));
}

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT
  private slots:
    void statusBits_data();
    void statusBits();
    void statusData_data();
    void statusData();
    void storesEachObjectInItsBlock_data();
    void storesEachObjectInItsBlock();
    void cutsOversizePayloadToItsBlock_data();
    void cutsOversizePayloadToItsBlock();
    void ignoresUnknownObjects_data();
    void ignoresUnknownObjects();
    void countsRepeatedResponses();
};

// The rows fix the bit positions: 0x80 is online, 0x40 linked and 0x04 flag2, while the two busy
// flags share bits 0 and 1. For example 0x44 = 0x40 + 0x04 gives linked and flag2 alone, and bits
// 3 to 5 (0x38) set nothing.
void TestDispatch::statusBits_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QList<int>>("flags"); // online, linked, busy0, busy1, flag2
    QTest::newRow("0xC3") << 0xC3 << QList<int>{1, 1, 1, 1, 0};
    QTest::newRow("0x00") << 0x00 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("0x38 unused bits") << 0x38 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("0x44") << 0x44 << QList<int>{0, 1, 0, 0, 1};
    QTest::newRow("0x80") << 0x80 << QList<int>{1, 0, 0, 0, 0};
}

void TestDispatch::statusBits() {
    QFETCH(int, control);
    QFETCH(QList<int>, flags);
    Rig rig;
    // Starting from nonzero values, a dispatcher that only set flags and never cleared them would
    // fail the 0x00 row.
    rig.status = {1, 1, 1, 9, 1, 9, 1}; // every status frame writes every field
    const SettingsImage before = rig.image;
    // Starting at 4 shows both a wrong increment and a wrong reset.
    rig.readCounter = 4;
    rig.feed(Frame(std::uint8_t(control), 0xA55A, Hex("1122")));
    QCOMPARE(rig.status.controllerOnline, flags[0]);
    QCOMPARE(rig.status.debuggerLinked, flags[1]);
    QCOMPARE(rig.status.busyFlag0, flags[2]);
    QCOMPARE(rig.status.busyFlag1, flags[3]);
    QCOMPARE(rig.status.statusFlag2, flags[4]);
    QCOMPARE(rig.readCounter, 4);
    QVERIFY(rig.image == before);
    QVERIFY(rig.shown.isEmpty());
}

// The two data bytes are taken from frame positions 8 and 9 whatever the length. A 12-byte frame
// has its payload there; a 10-byte frame has none, so its checksum bytes 01 DA show up instead.
void TestDispatch::statusData_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("data0");
    QTest::addColumn<int>("data1");
    QTest::newRow("length 12: payload") << Frame(0xC0, 0xA55A, Hex("3456")) << 0x34 << 0x56;
    // 7E 1F 05 01 A5 5A 0A 2E | 01 DA
    QTest::newRow("length 10: checksum") << Hex("7E1F0501A55A0A2E01DA") << 0x01 << 0xDA;
}

void TestDispatch::statusData() {
    QFETCH(QByteArray, frame);
    QFETCH(int, data0);
    QFETCH(int, data1);
    Rig rig;
    rig.feed(frame);
    QCOMPARE(int(rig.status.statusData0), data0);
    QCOMPARE(int(rig.status.statusData1), data1);
}

// A block is its capacity in bytes followed by one length byte. Object 0x6000 fills bytes 0 to 63
// with its length at 64, so 0x6001 starts at 65; 0x62D9 uses 260 and 261 with its length at 262,
// so 0x3203 starts at 263.
void TestDispatch::storesEachObjectInItsBlock_data() {
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("payloadSize");
    QTest::newRow("0x6000 12 bytes") << 0x6000 << 0 << 64 << 12;
    QTest::newRow("0x6001 full") << 0x6001 << 65 << 64 << 64;
    // An empty payload still counts as a response. The length byte at 130 + 64 = 194 holds 0xA5
    // from the prefill (194 % 7 = 5) and must become 0.
    QTest::newRow("0x6002 empty") << 0x6002 << 130 << 64 << 0;
    QTest::newRow("0x6003 5 bytes") << 0x6003 << 195 << 64 << 5;
    QTest::newRow("0x62D9") << 0x62D9 << 260 << 2 << 2;
    QTest::newRow("0x3203") << 0x3203 << 263 << 6 << 6;
    QTest::newRow("0x6010") << 0x6010 << 270 << 64 << 64;
    QTest::newRow("0x6011") << 0x6011 << 335 << 64 << 64;
    QTest::newRow("0x6011 empty") << 0x6011 << 335 << 64 << 0;
}

void TestDispatch::storesEachObjectInItsBlock() {
    QFETCH(int, objectId);
    QFETCH(int, offset);
    QFETCH(int, capacity);
    QFETCH(int, payloadSize);
    Rig rig;
    const SettingsImage before = rig.image;
    QByteArray payload;
    for (int i = 0; i < payloadSize; ++i) {
        payload.append(char(i * 3 + 1));
    }
    rig.feed(Frame(0x00, std::uint16_t(objectId), payload));

    QCOMPARE(Bytes(rig.image, offset, payloadSize), payload);
    QCOMPARE(int(rig.image.bytes[offset + capacity]), payloadSize);
    // Bytes behind the payload keep their content, and nothing outside the block changes.
    for (std::size_t i = 0; i < settings::kImageSize; ++i) {
        const bool written = int(i) >= offset && int(i) < offset + payloadSize;
        // The length byte is left out here because it was checked above and may differ from its
        // old content.
        if (!written && int(i) != offset + capacity && rig.image.bytes[i] != before.bytes[i]) {
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        }
    }
    QCOMPARE(rig.readCounter, 1);
    QCOMPARE(rig.shown, QList<std::uint16_t>{std::uint16_t(objectId)});
}

void TestDispatch::cutsOversizePayloadToItsBlock_data() {
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("capacity");
    QTest::newRow("startup angle, 10 bytes") << 0x62D9 << 260 << 2;
    QTest::newRow("speed and wheel, 10 bytes") << 0x3203 << 263 << 6;
    QTest::newRow("text, 10 bytes over") << 0x6003 << 195 << 64;
    QTest::newRow("system block, 10 bytes over") << 0x6011 << 335 << 64;
}

// For 0x62D9 the payload has 12 bytes: the first two go to 260 and 261, and the length byte at 262
// must hold 2, not 12. Byte 263, where the next block starts, must stay as it was.
void TestDispatch::cutsOversizePayloadToItsBlock() {
    QFETCH(int, objectId);
    QFETCH(int, offset);
    QFETCH(int, capacity);
    Rig rig;
    const SettingsImage before = rig.image;
    const QByteArray payload(capacity + 10, '\x77');
    rig.feed(Frame(0x00, std::uint16_t(objectId), payload));

    QCOMPARE(Bytes(rig.image, offset, capacity), payload.left(capacity));
    QCOMPARE(int(rig.image.bytes[offset + capacity]), capacity);
    QCOMPARE(Bytes(rig.image, 0, offset), Bytes(before, 0, offset));
    // The extra 1 steps over the length byte.
    const int after = offset + capacity + 1;
    QCOMPARE(Bytes(rig.image, after, settings::kImageSize - after),
             Bytes(before, after, settings::kImageSize - after));
    QCOMPARE(rig.readCounter, 1);
}

void TestDispatch::ignoresUnknownObjects_data() {
    QTest::addColumn<int>("objectId");
    QTest::newRow("0x6012") << 0x6012;
    QTest::newRow("0x0000") << 0x0000;
    QTest::newRow("0xFFFF") << 0xFFFF;
}

void TestDispatch::ignoresUnknownObjects() {
    QFETCH(int, objectId);
    Rig rig;
    const SettingsImage before = rig.image;
    // Control 0xC3 would set the online flag in a status frame. The flag staying 0 shows that the
    // control byte is read as status only for the status object.
    rig.feed(Frame(0xC3, std::uint16_t(objectId), QByteArray(8, '\x11')));
    QVERIFY(rig.image == before);
    QCOMPARE(rig.readCounter, 0);
    QCOMPARE(rig.status.controllerOnline, 0);
    QVERIFY(rig.shown.isEmpty());
}

// Identical frames in one data event are not merged: each one counts and is reported.
void TestDispatch::countsRepeatedResponses() {
    Rig rig;
    const QByteArray response = Frame(0x00, 0x62D9, Hex("5A00"));
    rig.feed(response + response);
    QCOMPARE(rig.readCounter, 2);
    QCOMPARE(rig.shown.size(), 2);
}

QTEST_APPLESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
