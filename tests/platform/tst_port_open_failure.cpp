/*
 * Checks the two-line explanation shown when a serial port cannot be opened: a reason, then a
 * remedy. Each case really opens a path through TComm, catches CommOpenError and passes its error
 * code and text to ExplainPortOpenFailure, so the explanation is tested with the errors the system
 * gives. The devices said to be present are passed in as a list, which keeps the expected remedy
 * independent of the machine.
 */
#include "platform/port_open_failure.h"
#include "platform/serial_port.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ExplainPortOpenFailure;

class TestPortOpenFailure : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // What the serial component reports when opening device fails.
    static platform::PortOpenFailure openAndExplain(const QString& device,
                                                    const QStringList& present) {
        platform::TComm comm;
        comm.CommName = device;
        try {
            comm.open();
        } catch (const platform::CommOpenError& error) {
            return ExplainPortOpenFailure(device, error.error(),
                                          QString::fromStdString(error.what()), present);
        }
        // Reached when the open succeeds. The reason then matches none of the expected ones, so
        // the test fails with a telling text.
        return {QStringLiteral("opened"), {}};
    }

  private slots:
    // These two objects exist before the data rows are built and are shared by them, since the
    // rows just name their paths.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath("regular"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath("fifo")).constData(), 0600) == 0);
    }

    void explained_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("remedy");
        const QStringList two{"/dev/ttyS0", "/dev/ttyUSB0"};
        QTest::newRow("missing, devices present")
            << "/dev/ttyUSB3" << two << "There is no device /dev/ttyUSB3."
            << "Serial devices present: /dev/ttyS0, /dev/ttyUSB0.";
        // With an empty list there is nothing to choose from, so the remedy asks for the adapter
        // to be plugged in instead of listing devices.
        QTest::newRow("missing, nothing present")
            << "/dev/serial/by-id/usb-gone" << QStringList()
            << "There is no device /dev/serial/by-id/usb-gone."
            << "No serial device is present: plug the adapter in, then choose its port.";
        // An empty path is what a COM number without a device yields. The message speaks of the
        // port number, as there is no path to quote.
        QTest::newRow("port without a device")
            << QString() << two << "This port number names no device."
            << "Serial devices present: /dev/ttyS0, /dev/ttyUSB0.";
        const QString notSerial =
            "Choose a serial port (ls -l /dev/serial/by-id/ names the adapters).";
        QTest::newRow("regular file")
            << m_dir.filePath("regular") << two
            << m_dir.filePath("regular") + " is not a serial device." << notSerial;
        // The open must fail at once and not wait for the other end of the FIFO. A folder, a FIFO
        // and a regular file all lead to the same explanation.
        QTest::newRow("fifo") << m_dir.filePath("fifo") << two
                              << m_dir.filePath("fifo") + " is not a serial device." << notSerial;
        QTest::newRow("folder") << m_dir.path() << two << m_dir.path() + " is not a serial device."
                                << notSerial;
    }
    void explained() {
        QFETCH(QString, device);
        QFETCH(QStringList, present);
        QFETCH(QString, reason);
        QFETCH(QString, remedy);
        const platform::PortOpenFailure failure = openAndExplain(device, present);
        QCOMPARE(failure.reason, reason);
        QCOMPARE(failure.remedy, remedy);
        // The combined text puts the reason and the remedy on separate lines, with no line ending
        // after the last.
        QCOMPARE(failure.text(), reason + '\n' + remedy);
    }

    // The device is there and may be used, but another opening holds it.
    void busyDevice() {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        ::close(slave);
        const QString device = QString::fromLocal8Bit(name);
        // The first component holds the device until the test ends. Without it the second open
        // would succeed and there would be nothing to explain.
        platform::TComm first;
        first.CommName = device;
        first.open();

        // The master is still open at this point. Closing it earlier would hang up the slave, and
        // the failure would no longer be that of a busy device.
        const platform::PortOpenFailure failure = openAndExplain(device, {});
        ::close(master);
        // The checks come after the master is closed, because a failed check returns from the test
        // and would leave the descriptor open.
        QCOMPARE(failure.reason, device + " is in use by another program.");
        QVERIFY2(failure.remedy.startsWith("Close the other program"), qPrintable(failure.remedy));
    }
};

QTEST_GUILESS_MAIN(TestPortOpenFailure)
#include "tst_port_open_failure.moc"
