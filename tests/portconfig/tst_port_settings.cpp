/*
 * Checks how the serial port number, the last folder and device numbers are kept in the ini file
 * beside the program. Each test works in its own temporary folder: it writes raw bytes to the path
 * from `PortSettingsPath` or lets the functions create the file, then compares both the value
 * returned and the exact bytes left. The byte comparison matters because line ends, other keys and
 * other sections must survive a write. `platform::WriteProfileString` is the lower layer here, and
 * its `IniWriteError` reaches the caller.
 */
#include "platform/ini_profile.h"
#include "portconfig/port_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace portconfig;

class TestPortSettings : public QObject {
    Q_OBJECT

    QByteArray readIni(const QString& exeDir) {
        // The marker separates a file that was never created from one that exists and is empty,
        // both of which would otherwise read as no bytes.
        QFile f(PortSettingsPath(exeDir));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

  private slots:
    void path() {
        QCOMPARE(PortSettingsPath("/opt/ebike"), QStringLiteral("/opt/ebike/eBikeSet.ini"));
    }

    void readPortNumber_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("expected");
        // Empty content stands for no file at all, because the test writes one only when there is
        // something to put in it.
        QTest::newRow("no file") << QByteArray() << 1;
        QTest::newRow("decimal") << QByteArray("[Uart]\r\nPort=12\r\n") << 12;
        // The 0x prefix switches to base 16: 0x1A is 1 * 16 + 10 = 26.
        QTest::newRow("hex") << QByteArray("[Uart]\r\nPort=0x1A\r\n") << 26;
        // Text that is no number falls back to 1, the same default as a missing file, key or
        // value.
        QTest::newRow("letters") << QByteArray("[Uart]\r\nPort=abc\r\n") << 1;
        QTest::newRow("empty") << QByteArray("[Uart]\r\nPort=\r\n") << 1;
        QTest::newRow("no key") << QByteArray("[Uart]\r\n") << 1;
        QTest::newRow("negative") << QByteArray("[Uart]\r\nPort=-3\r\n") << -3;
        // Section and key are found whatever their case, and a stored 0 is returned as 0, not
        // replaced by the default 1.
        QTest::newRow("zero") << QByteArray("[UART]\r\nport=0\r\n") << 0;
    }
    void readPortNumber() {
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The QFile closes at the end of this block, so the bytes are in the file before
        // `ReadPortNumber` opens it.
        if (!content.isEmpty()) {
            QFile f(PortSettingsPath(dir.path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(ReadPortNumber(dir.path()), expected);
    }

    void writeCreatesFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WritePortNumber(dir.path(), 7);
        // A file made from nothing gets CRLF line ends.
        QCOMPARE(readIni(dir.path()), QByteArray("[Uart]\r\nPort=7\r\n"));
        QCOMPARE(ReadPortNumber(dir.path()), 7);
    }

    void writeKeepsTheRest() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile f(PortSettingsPath(dir.path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The lines end in LF only, and the write must keep that style: only the 3 turns into
            // -2, while the section before it and the key after it stay as they are.
            f.write("[Ports]\nCOM3=/dev/pts/2\n[Uart]\nPort=3\nSpeed=1\n");
        }
        WritePortNumber(dir.path(), -2);
        QCOMPARE(readIni(dir.path()),
                 QByteArray("[Ports]\nCOM3=/dev/pts/2\n[Uart]\nPort=-2\nSpeed=1\n"));
        QCOMPARE(ReadPortNumber(dir.path()), -2);
    }

    // A device named by its path keeps the number of the [Ports] entry naming it; a new one
    // gets the lowest number from 97 up that no entry uses.
    void portNumberForDevice_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("expected");
        QTest::newRow("no file") << QByteArray() << "/dev/pts/2" << 97;
        // The entry is found by its path, so the answer is 5 although that is below 97 and another
        // entry comes first.
        QTest::newRow("already there")
            << QByteArray("[Ports]\r\nCOM97=/dev/pts/9\r\nCOM5=/dev/pts/2\r\n") << "/dev/pts/2"
            << 5;
        // Neither the order of the entries nor the case of `com97` matters: 97 and 98 are both
        // taken, so 99 is next.
        QTest::newRow("97 and 98 taken")
            << QByteArray("[Ports]\r\nCOM98=/dev/b\r\ncom97=/dev/a\r\n") << "/dev/pts/2" << 99;
        // The search takes the first free number, 98, not one past the highest, which would be
        // 100.
        QTest::newRow("a gap is filled")
            << QByteArray("[Ports]\r\nCOM97=/dev/a\r\nCOM99=/dev/c\r\n") << "/dev/pts/2" << 98;
        QTest::newRow("numbers of the port map do not count")
            << QByteArray("[Ports]\r\nCOM33=/dev/serial/by-id/usb-x\r\n") << "/dev/pts/2" << 97;
        // /dev/pts/20 begins with /dev/pts/2, so a comparison by prefix would wrongly return 5.
        QTest::newRow("only the whole path matches")
            << QByteArray("[Ports]\r\nCOM5=/dev/pts/20\r\n") << "/dev/pts/2" << 97;
        QTest::newRow("another section")
            << QByteArray("[Uart]\r\nPort=97\r\n[Options]\r\nCOM97=/dev/pts/2\r\n") << "/dev/pts/2"
            << 97;
    }
    void portNumberForDevice() {
        QFETCH(QByteArray, content);
        QFETCH(QString, device);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!content.isEmpty()) {
            QFile f(PortSettingsPath(dir.path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(PortNumberForDevice(dir.path(), device), expected);
        // Asking for a number stores nothing: an existing file keeps its bytes and a missing one
        // is not created.
        QCOMPARE(readIni(dir.path()), content.isEmpty() ? QByteArray("<missing>") : content);
    }

    void lastFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(ReadLastFolder(dir.path()), QString());
        WritePortNumber(dir.path(), 3);
        // `[Options]` exists before the folder is written, so `LastFolder` has to join it after
        // `Verify` instead of opening a second section.
        platform::WriteProfileString(PortSettingsPath(dir.path()), "Options", "Verify", "1");
        WriteLastFolder(dir.path(), "/home/me/bikes");
        QCOMPARE(ReadLastFolder(dir.path()), QStringLiteral("/home/me/bikes"));
        QCOMPARE(readIni(dir.path()), QByteArray("[Uart]\r\nPort=3\r\n[Options]\r\nVerify=1\r\n"
                                                 "LastFolder=/home/me/bikes\r\n"));
    }

    void writeToMissingFolderThrows() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // This folder is never made, and the write must report that instead of creating it.
        const QString exeDir = dir.filePath("gone");
        try {
            WritePortNumber(exeDir, 4);
            QFAIL("no IniWriteError");
        } catch (const platform::IniWriteError& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     "Unable to write to " + QDir::toNativeSeparators(exeDir + "/eBikeSet.ini"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPortSettings)
#include "tst_port_settings.moc"
