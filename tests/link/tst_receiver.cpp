/*
 * Checks which frames the receiver hands to its sink for a given byte stream, and that the way the
 * stream is cut into events makes no difference. Fixed streams cover damaged checksums, misleading
 * headers and the length limits. Two randomised tests then build streams from frames and foreign
 * bytes: one compares split feeding with whole feeding, the other compares the receiver with a
 * separate reference implementation. The helpers in the anonymous namespace draw from a generator
 * passed by reference, so the order of calls determines the stream.
 */
#include "frame_helpers.h"
#include "tests/support/reference_receiver.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const QByteArray kStatus = Hex("7E1F0501A55A0A2E01DA");

// One receiver serves all events, so a frame begun in one event can be completed by a later one.
QList<QByteArray> Receive(const QList<QByteArray>& events) {
    proto::FrameReceiver rx;
    RecordingSink sink;
    for (const QByteArray& event : events) {
        Feed(rx, event, sink);
    }
    return sink.frames;
}

// Chunks are 1 to maxChunk bytes long, since bounded() excludes its upper limit; the added 1 also
// guarantees progress. mid() shortens the last chunk to what is left.
QList<QByteArray> SplitAt(const QByteArray& bytes, QRandomGenerator& random, int maxChunk) {
    QList<QByteArray> events;
    for (int at = 0; at < bytes.size();) {
        const int size = 1 + int(random.bounded(maxChunk));
        events.append(bytes.mid(at, size));
        at += size;
    }
    return events;
}

// Payloads have 0 to 79 bytes. The ids include 0x1234, which the dispatcher does not know, because
// the receiver has to pass on every well-formed frame whatever its object.
QByteArray RandomFrame(QRandomGenerator& random) {
    static const std::uint16_t kIds[] = {0xA55A, 0x6000, 0x6001, 0x6002, 0x6003,
                                         0x3203, 0x62D9, 0x6010, 0x6011, 0x1234};
    QByteArray payload(int(random.bounded(80)), '\0');
    for (char& c : payload) {
        c = char(random.bounded(256));
    }
    return Frame(std::uint8_t(random.bounded(256)), kIds[random.bounded(10)], payload);
}

QByteArray ForeignBytes(QRandomGenerator& random) {
    QByteArray bytes(int(random.bounded(20)), '\0');
    for (char& c : bytes) {
        // Plenty of start bytes, so false starts are common.
        c = random.bounded(4) == 0 ? char(0x7E) : char(random.bounded(256));
    }
    return bytes;
}

} // namespace

class TestReceiver : public QObject {
    Q_OBJECT
  private slots:
    void statusFrameInAnySplit_data();
    void statusFrameInAnySplit();
    void streams_data();
    void streams();
    void splitFeedingMatchesWholeFeeding();
    void matchesByteByByteRule();
};

void TestReceiver::statusFrameInAnySplit_data() {
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("one event") << QList<int>{10};
    QTest::newRow("3 + 7") << QList<int>{3, 7};
    QTest::newRow("byte by byte") << QList<int>(10, 1);
}

void TestReceiver::statusFrameInAnySplit() {
    QFETCH(QList<int>, sizes);
    proto::FrameReceiver rx;
    struct Check : proto::FrameSink {
        int calls = 0;
        void DispatchFrame(const proto::FrameReceiver& rx) override {
            // Counted before the comparisons, because a failing QCOMPARE returns from this method
            // only and the test body goes on.
            ++calls;
            QCOMPARE(rx.expectedLength, 10);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(rx.rxBuffer.data()), 10), kStatus);
        }
    } sink;
    int at = 0;
    for (int size : sizes) {
        Feed(rx, kStatus.mid(at, size), sink);
        at += size;
    }
    QCOMPARE(sink.calls, 1);
    // After a complete frame the receiver must be back to hunting, with nothing held over.
    QCOMPARE(rx.inFrame, 0);
    QCOMPARE(rx.rxCount, 0);
}

void TestReceiver::streams_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray a = Frame(0xC0, 0xA55A, Hex("0102"));
    const QByteArray b = Frame(0x00, 0x6000, QByteArray("HW-1.0"));
    // Byte 9 is the second payload byte, so the header still passes and the frame can fail only at
    // its checksum.
    QByteArray corrupted = b;
    corrupted[9] = char(corrupted[9] ^ 0x01);

    QTest::newRow("two frames back to back") << a + b << QList<QByteArray>{a, b};
    QTest::newRow("foreign bytes and stray start bytes first")
        << Hex("00FF7E7E1F7E0512") + a << QList<QByteArray>{a};
    QTest::newRow("bad checksum dropped, next frame kept") << corrupted + a << QList<QByteArray>{a};

    // A header claiming 30 bytes swallows the next frame; hunting resumes after byte 30.
    QByteArray liar = Frame(0x00, 0x6001, QByteArray(4, 'x'));
    liar[6] = char(30);
    // The header check is recomputed so that the false length is believed. With the old check the
    // header would be refused at once and the frame behind it found.
    liar[7] = char(proto::HeaderCheck(reinterpret_cast<const std::uint8_t*>(liar.constData())));
    // 14 bytes of liar and 12 of a leave 4 zero bytes up to 30. The last two stand where the
    // checksum is expected, and a sum of 0 cannot match bytes that include 0x7E.
    const QByteArray swallowed = liar + a + QByteArray(30 - liar.size() - a.size(), '\0');
    QCOMPARE(swallowed.size(), 30);
    QTest::newRow("long header swallows the following frame")
        << swallowed + b << QList<QByteArray>{b};

    QTest::newRow("no payload") << kStatus << QList<QByteArray>{kStatus};
    // 245 payload bytes plus 8 of header and 2 of checksum make 255, the largest value the
    // one-byte length field can hold.
    const QByteArray longest = Frame(0x00, 0x6010, QByteArray(245, '\x5A'));
    QCOMPARE(longest.size(), 255);
    QTest::newRow("length 255") << longest << QList<QByteArray>{longest};

    // Lengths below 10 cannot hold header and checksum: such a header is not accepted, so the
    // frame right behind it is found.
    for (int length : {0, 2, 9}) {
        QByteArray shortHeader = Hex("7E1F0501A55A0000");
        shortHeader[6] = char(length);
        // A correct header check leaves the length as the sole reason for refusal.
        shortHeader[7] = char(
            proto::HeaderCheck(reinterpret_cast<const std::uint8_t*>(shortHeader.constData())));
        QTest::addRow("header with length %d", length) << shortHeader + a << QList<QByteArray>{a};
    }

    // One event far longer than 512 bytes: every frame in it counts.
    QByteArray burst;
    QList<QByteArray> all;
    for (int i = 0; i < 12; ++i) {
        // Each frame is 74 bytes, 888 in all, and carries its own number as payload, so a lost,
        // repeated or reordered frame shows.
        const QByteArray f = Frame(0x00, 0x6011, QByteArray(64, char(i)));
        burst += f;
        all.append(f);
    }
    QVERIFY(burst.size() > 600);
    QTest::newRow("burst over 512 bytes") << burst << all;
}

void TestReceiver::streams() {
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(Receive({stream}), expected);
}

// Any frames with foreign bytes between them, cut into events anywhere, give exactly the frames
// one whole event gives, in order.
void TestReceiver::splitFeedingMatchesWholeFeeding() {
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator random(seed);
        QByteArray stream;
        QList<QByteArray> sent;
        const int count = 1 + int(random.bounded(30));
        for (int i = 0; i < count; ++i) {
            stream += ForeignBytes(random);
            const QByteArray frame = RandomFrame(random);
            stream += frame;
            sent.append(frame);
        }
        const QList<QByteArray> whole = Receive({stream});
        // The largest chunk varies from 1 to 64 bytes with the seed; seeds 64, 128 and 192 give 1,
        // which is feeding byte by byte. The cuts are drawn after the stream is complete, so they
        // do not influence its content.
        const QList<QByteArray> split = Receive(SplitAt(stream, random, 1 + seed % 64));
        if (split != whole) {
            QFAIL(qPrintable(QStringLiteral("split feeding differs, seed %1").arg(seed)));
        }
        // Foreign bytes may hide a frame behind a false header, but never add one.
        if (whole.size() > sent.size()) {
            QFAIL(qPrintable(QStringLiteral("more frames than sent, seed %1").arg(seed)));
        }
    }
}

// On noisy input (garbage, corrupted frames, false headers) the block receiver dispatches the
// same frames as the byte-by-byte rule.
void TestReceiver::matchesByteByByteRule() {
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        QByteArray stream;
        for (int i = 0; i < 40; ++i) {
            QByteArray piece = random.bounded(3) == 0 ? ForeignBytes(random) : RandomFrame(random);
            // ForeignBytes may return nothing, and an empty piece has no byte to overwrite. About
            // one piece in five is hit, in header, payload or checksum alike.
            if (!piece.isEmpty() && random.bounded(5) == 0) {
                piece[int(random.bounded(piece.size()))] = char(random.bounded(256));
            }
            stream += piece;
        }
        QList<QByteArray> reference;
        for (const auto& frame :
             testsupport::ReferenceFrames(reinterpret_cast<const std::uint8_t*>(stream.constData()),
                                          std::size_t(stream.size()))) {
            reference.append(
                QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size())));
        }
        // The reference reads the stream in one go while the receiver gets chunks of 1 to 100
        // bytes, so this also covers splitting on damaged input.
        if (Receive(SplitAt(stream, random, 100)) != reference) {
            QFAIL(qPrintable(QStringLiteral("differs from the byte rule, seed %1").arg(seed)));
        }
    }
}

QTEST_APPLESS_MAIN(TestReceiver)
#include "tst_receiver.moc"
