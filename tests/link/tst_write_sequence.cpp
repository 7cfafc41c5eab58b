// The write sequence against a port that refuses a frame or loses the line at it: a frame counts
// as sent only when the port took it with the line still there.
#include "frame_helpers.h"

#include "link/session.h"
#include "link/write_sequence.h"

#include <QTest>
#include <functional>

namespace {

// Takes frames as FakePort does; at frame `at` (counted from 1) refuses it or loses the line.
struct FailingPort : proto::BlockWriter {
    int at = 0;
    bool refuse = false;
    std::function<void()> lose;
    int frames = 0;
    bool writeBlock(const std::uint8_t*, std::uint16_t count) override {
        if (count == 0 || ++frames != at) {
            return count != 0;
        }
        if (lose) {
            lose();
        }
        return !refuse;
    }
};

} // namespace

class TestWriteSequence : public QObject {
    Q_OBJECT
  private slots:
    void frameRefusedOrLost_data();
    void frameRefusedOrLost();
};

void TestWriteSequence::frameRefusedOrLost_data() {
    QTest::addColumn<int>("at");       // the frame that fails, 5 the commit; 0 none
    QTest::addColumn<bool>("refused"); // the port does not take it
    QTest::addColumn<bool>("lost");    // the line is lost while it goes out
    QTest::addColumn<int>("blocksSent");
    QTest::addColumn<bool>("commitSent");
    QTest::addColumn<QString>("failure");
    QTest::newRow("every frame taken") << 0 << false << false << 4 << true << "";
    QTest::newRow("third block refused")
        << 3 << true << false << 2 << false << "the port did not take assistBlock (0x6010)";
    QTest::newRow("commit refused")
        << 5 << true << false << 4 << false << "the port did not take the commit";
    QTest::newRow("line lost at the commit, frame taken")
        << 5 << false << true << 4 << false << "the adapter was removed";
    QTest::newRow("line lost at the commit, frame refused")
        << 5 << true << true << 4 << false << "the adapter was removed";
}

void TestWriteSequence::frameRefusedOrLost() {
    QFETCH(int, at);
    QFETCH(bool, refused);
    QFETCH(bool, lost);
    QFETCH(int, blocksSent);
    QFETCH(bool, commitSent);
    QFETCH(QString, failure);
    FailingPort port;
    proto::Session session(port);
    proto::WriteSequence sequence(session);
    port.at = at;
    port.refuse = refused;
    if (lost) {
        port.lose = [&] { sequence.portLost("the adapter was removed"); };
    }

    auto now = proto::WriteSequence::Clock::now();
    sequence.start(settings::SettingsImage{}, false, now, {.pause = std::chrono::milliseconds(1)});
    for (int step = 0; step < 20 && sequence.phase() == proto::WriteSequence::Phase::Sending;
         ++step) {
        now += std::chrono::milliseconds(1);
        sequence.advance(now);
    }
    const proto::WriteOutcome& outcome = sequence.outcome();
    QCOMPARE(int(std::count(outcome.sent.begin(), outcome.sent.end(), true)), blocksSent);
    QCOMPARE(outcome.commitSent, commitSent);
    QCOMPARE(QString::fromStdString(outcome.failure), failure);
    QCOMPARE(port.frames, at == 0 ? 5 : at);
    if (commitSent) {
        QCOMPARE(sequence.phase(), proto::WriteSequence::Phase::WaitingForEnd);
    } else {
        QVERIFY(sequence.finished());
        QVERIFY(!outcome.succeeded());
    }
}

QTEST_GUILESS_MAIN(TestWriteSequence)
#include "tst_write_sequence.moc"
