/*
 * Checks the serial component TComm against a pseudo-terminal instead of real hardware. The
 * component opens the slave side by name, while the test reads, writes and closes the master side
 * as the device would. Everything runs in one thread, so bytes and signals move only while the
 * event loop runs, which is why the tests wait with QTRY macros and qWait. They cover the order of
 * written data, the size of received blocks, refused writes, failed opens and the single hang-up
 * request when the device goes.
 */
#include "platform/serial_port.h"

#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using platform::CommOpenError;
using platform::TComm;

namespace {

// An upper limit for slow machines: the waits end as soon as their condition holds.
constexpr int kTimeoutMs = 10000;

// A pseudo-terminal: the component opens the slave side, the test plays the device on the master.
struct Pty {
    int master = -1;
    QString slaveName;

    Pty() {
        // The slave descriptor is needed just to learn the device's name and is closed again, so
        // that the component is the one to open that side.
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            return;
        }
        ::close(slave);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slaveName = QString::fromLocal8Bit(name);
    }
    ~Pty() { closeMaster(); }
    bool valid() const { return master >= 0; }
    // Can be called twice. Setting master to -1 keeps the destructor from closing a number that
    // may by then belong to another file.
    void closeMaster() {
        if (master >= 0) {
            ::close(master);
        }
        master = -1;
    }
    // Whatever the master can read right now.
    QByteArray drain() {
        QByteArray got;
        char buf[4096];
        ssize_t n;
        // The master is non-blocking, so once nothing is left read returns -1 and the loop ends
        // instead of waiting.
        while ((n = ::read(master, buf, sizeof buf)) > 0) {
            got.append(buf, n);
        }
        return got;
    }
    bool writeAll(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // A pty takes only what fits its buffer, so the rest is sent in later rounds, starting
            // at done.
            const ssize_t n = ::write(master, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno != EAGAIN) {
                return false;
            }
            if (n > 0) {
                done += n;
            } else {
                // The wait must run the event loop: the component reads in this same thread, and a
                // plain sleep would leave the buffer full for good.
                QTest::qWait(5); // pty buffer full: let the component read
            }
        }
        return true;
    }
};

// The extra i / 256 makes each run of 256 bytes differ from the one before: index 0 gives 0, while
// index 256 gives (1792 + 1) & 0xFF = 1. Without it the pattern would repeat, and a lost or
// swapped run could go unnoticed.
QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

// The count is 16 bits wide, so a single call can carry at most 65535 bytes.
bool Write(TComm& comm, const QByteArray& bytes) {
    return comm.writeBlock(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::uint16_t>(bytes.size()));
}

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT

  private slots:
    void writeBlockArrivesInOrder() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        comm.open();
        QVERIFY(comm.isOpen());

        // Line-control characters must pass untouched: the line is binary.
        QByteArray first("\x55\xAA\x00\x0D\x0A\x11\x13\x03\x04\x7F\xFF", 11);
        const QByteArray second = Pattern(3000);
        const QByteArray third("\x0A\x0D", 2);
        const QByteArray expected = first + second + third;
        QVERIFY(comm.writeBlock(reinterpret_cast<const std::uint8_t*>(first.constData()),
                                static_cast<std::uint16_t>(first.size())));
        first.fill('\0'); // the component keeps its own copy
        QVERIFY(Write(comm, second));
        QVERIFY(Write(comm, third));

        QByteArray got;
        // The macro evaluates its condition repeatedly, so each drain is added to what came
        // before. All 3013 bytes are needed: 11 + 3000 + 2.
        QTRY_VERIFY_WITH_TIMEOUT((got += pty.drain()).size() >= expected.size(), kTimeoutMs);
        QCOMPARE(got, expected);
    }

    void receivedBytesArriveInBlocks() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        comm.open();
        QSignalSpy spy(&comm, &TComm::receiveData);

        // With at most 4096 bytes in a block, this length needs five blocks or more, so the joins
        // between blocks are tested too.
        const QByteArray sent = Pattern(20000);
        QVERIFY(pty.writeAll(sent));

        QByteArray got;
        int blocks = 0;
        // Takes up just the signals that arrived since the last call, as blocks keeps its value
        // between calls. At a bad block it stops without counting it, so the next call returns
        // false again.
        const auto collect = [&]() {
            for (; blocks < spy.count(); ++blocks) {
                const QByteArray block = spy.at(blocks).at(0).toByteArray();
                if (block.isEmpty() || block.size() > 4096) {
                    return false;
                }
                got += block;
            }
            return true;
        };
        // A bad block ends the wait early as well. The check below then reports it, instead of the
        // wait running into its timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!collect() || got.size() >= sent.size(), kTimeoutMs);
        QVERIFY2(collect(), "a block was empty or longer than 4096 bytes");
        QCOMPARE(got, sent);
    }

    void writeRefused() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        const QByteArray bytes("\x01\x02\x03", 3);
        QVERIFY(!Write(comm, bytes)); // never opened

        comm.open();
        // A count of zero is refused even on an open port.
        QVERIFY(!comm.writeBlock(reinterpret_cast<const std::uint8_t*>(bytes.constData()), 0));
        QVERIFY(Write(comm, bytes));
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += pty.drain()).size() >= 3, kTimeoutMs);
        // An exact match also shows that the write before open left nothing queued for later.
        QCOMPARE(got, bytes);

        comm.close();
        QVERIFY(!comm.isOpen());
        QVERIFY(!Write(comm, bytes));
        comm.close(); // closing a closed port does nothing

        // Closing must release the device fully, or this second open would throw.
        comm.open(); // the same device opens again at once
        QVERIFY(Write(comm, "\x04"));
        got.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!(got += pty.drain()).isEmpty(), kTimeoutMs);
        QCOMPARE(got, QByteArray("\x04")); // nothing from the refused writes
    }

    void openFails_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing device") << "/dev/no-such-tty";
        QTest::newRow("default name") << "COM1";
        QTest::newRow("windows name") << "//./COM3";
        QTest::newRow("empty") << QString();
        // This path exists and can be opened, but it has no terminal settings, so it must be
        // refused like a missing one.
        QTest::newRow("not a terminal") << "/dev/null";
    }
    void openFails() {
        QFETCH(QString, name);
        TComm comm;
        comm.CommName = name;
        // A failed open has to leave the component closed and refusing writes, not half open.
        QVERIFY_THROWS_EXCEPTION(CommOpenError, comm.open());
        QVERIFY(!comm.isOpen());
        QVERIFY(!Write(comm, "x"));
    }

    void openTwiceFails() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        comm.open();
        // The second open must throw without disturbing the first: the port stays open and still
        // carries data.
        QVERIFY_THROWS_EXCEPTION(CommOpenError, comm.open());
        QVERIFY(comm.isOpen());
        QVERIFY(Write(comm, "ok"));
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += pty.drain()).size() >= 2, kTimeoutMs);
        QCOMPARE(got, QByteArray("ok"));
    }

    void hangUpWhenDeviceGoes() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        comm.open();
        QSignalSpy hangups(&comm, &TComm::requestHangup);
        // The inner port is looked up as a child object so that its own signals can be counted,
        // beside those of the component.
        auto* port = comm.findChild<QSerialPort*>();
        QVERIFY(port);
        int portEvents = 0;
        connect(port, &QSerialPort::errorOccurred, this, [&]() { ++portEvents; });
        connect(port, &QSerialPort::readyRead, this, [&]() { ++portEvents; });

        pty.closeMaster();
        // Closing the master is what unplugging looks like to the slave side. It must lead to one
        // request, however often the error is seen.
        QTRY_COMPARE_WITH_TIMEOUT(hangups.count(), 1, kTimeoutMs);
        QTest::qWait(1200); // well past two watchdog periods
        QCOMPARE(hangups.count(), 1);
        // Qt 6.4 repeats a read error on every pass of the event loop unless reading stops.
        QVERIFY2(portEvents <= 3, qPrintable(QStringLiteral("%1 port events").arg(portEvents)));
        QVERIFY(!Write(comm, "x"));
        QVERIFY(comm.isOpen()); // until the owner closes it

        // The owner has to close the lost port first, because open throws while the component
        // still counts as open.
        comm.close();
        QVERIFY(!comm.isOpen());

        Pty next;
        QVERIFY(next.valid());
        comm.CommName = next.slaveName;
        comm.open();
        QSignalSpy received(&comm, &TComm::receiveData);
        QVERIFY(next.writeAll("again"));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kTimeoutMs);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("again"));
        // The count still stands at 1, so neither closing nor opening on the new device raised
        // another request.
        QCOMPARE(hangups.count(), 1);
    }

    // The watchdog's test, for Qt versions that report nothing when the device goes.
    void deviceLost() {
        Pty pty;
        QVERIFY(pty.valid());
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process,
        // which could otherwise receive a hang-up signal when the master closes.
        const int fd = ::open(QFile::encodeName(pty.slaveName).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        QVERIFY(!platform::DeviceLost(pty.slaveName, fd));
        pty.closeMaster();
        // The name and the descriptor are the same as in the check above; just the closed master
        // makes the difference.
        QVERIFY(platform::DeviceLost(pty.slaveName, fd));
        ::close(fd);
        // A device whose name no longer exists counts as lost even without a valid descriptor.
        QVERIFY(platform::DeviceLost(QStringLiteral("/dev/no-such-tty"), -1));
    }

    void closeRaisesNothing() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        comm.open();
        QSignalSpy hangups(&comm, &TComm::requestHangup);
        // The close comes before the device goes. The wait is as long as in the hang-up test, so a
        // watchdog left running would have time to raise its request.
        comm.close();
        pty.closeMaster();
        QTest::qWait(1200);
        QCOMPARE(hangups.count(), 0);
    }

    void hangUpRequestDroppedWhenClosedFirst() {
        Pty pty;
        QVERIFY(pty.valid());
        TComm comm;
        comm.CommName = pty.slaveName;
        comm.open();
        QSignalSpy hangups(&comm, &TComm::requestHangup);
        auto* port = comm.findChild<QSerialPort*>();
        QVERIFY(port);
        pty.closeMaster();
        // The error is seen inside the event loop; close before the queued request is delivered.
        bool closed = false;
        connect(port, &QSerialPort::errorOccurred, &comm, [&]() {
            if (!closed) {
                // The flag is set before the call, so an error raised while closing cannot lead to
                // a second close from within the first.
                closed = true;
                comm.close();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(closed, kTimeoutMs);
        // Gives the event loop time to deliver a request that was already queued. None may arrive,
        // since the owner has closed the port by then.
        QTest::qWait(200);
        QCOMPARE(hangups.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serial_port.moc"
