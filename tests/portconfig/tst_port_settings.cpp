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
        QTest::newRow("no file") << QByteArray() << 1;
        QTest::newRow("decimal") << QByteArray("[Uart]\r\nPort=12\r\n") << 12;
        QTest::newRow("hex") << QByteArray("[Uart]\r\nPort=0x1A\r\n") << 26;
        QTest::newRow("letters") << QByteArray("[Uart]\r\nPort=abc\r\n") << 1;
        QTest::newRow("empty") << QByteArray("[Uart]\r\nPort=\r\n") << 1;
        QTest::newRow("no key") << QByteArray("[Uart]\r\n") << 1;
        QTest::newRow("negative") << QByteArray("[Uart]\r\nPort=-3\r\n") << -3;
        QTest::newRow("zero") << QByteArray("[UART]\r\nport=0\r\n") << 0;
    }
    void readPortNumber() {
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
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
        QCOMPARE(readIni(dir.path()), QByteArray("[Uart]\r\nPort=7\r\n"));
        QCOMPARE(ReadPortNumber(dir.path()), 7);
    }

    void writeKeepsTheRest() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile f(PortSettingsPath(dir.path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Ports]\nCOM3=/dev/pts/2\n[Uart]\nPort=3\nSpeed=1\n");
        }
        WritePortNumber(dir.path(), -2);
        QCOMPARE(readIni(dir.path()),
                 QByteArray("[Ports]\nCOM3=/dev/pts/2\n[Uart]\nPort=-2\nSpeed=1\n"));
        QCOMPARE(ReadPortNumber(dir.path()), -2);
    }

    void writeToMissingFolderThrows() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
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
