/*
 * Checks how COM numbers and Linux serial devices are matched. A fixed table gives numbers 1 to 96
 * to three device families, and the [Ports] section of the INI file can override a number or add
 * one. ListSerialPorts joins the section's entries with the devices reported as present, which the
 * tests pass in as a list, so no hardware is needed. Plain files in a temporary folder stand in
 * for devices, and links beside them for the names under by-id.
 */
#include "platform/port_map.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestPortMap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call replaces the same file, so a test sees its own entries alone. An empty path
    // reports failure to the caller.
    QString writeIni(const QByteArray& content) {
        const QString path = m_dir.filePath("eBikeSet.ini");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return {};
        }
        f.write(content);
        return path;
    }
    // An empty file is enough here, as the functions under test are given its path and the test
    // transfers no data through it.
    QString makeDevice(const char* name) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile f(path);
        return f.open(QIODevice::WriteOnly) ? path : QString();
    }

  private slots:
    void table_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("device");
        // Each family has 32 numbers, counted from 1 while the devices count from 0: 33 is
        // /dev/ttyUSB0, 64 is /dev/ttyUSB31 and 65 begins /dev/ttyACM.
        QTest::newRow("1") << 1 << "/dev/ttyS0";
        QTest::newRow("32") << 32 << "/dev/ttyS31";
        QTest::newRow("33") << 33 << "/dev/ttyUSB0";
        QTest::newRow("64") << 64 << "/dev/ttyUSB31";
        QTest::newRow("65") << 65 << "/dev/ttyACM0";
        QTest::newRow("96") << 96 << "/dev/ttyACM31";
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("97") << 97 << QString();
        QTest::newRow("-2") << -2 << QString();
    }
    void table() {
        QFETCH(int, n);
        QFETCH(QString, device);
        QCOMPARE(PortDevicePath(n, m_dir.filePath("missing.ini")), device);
        // The way back must give the same number. Numbers outside the table have no device, and an
        // empty path maps to 0.
        QCOMPARE(TablePortNumber(device), device.isEmpty() ? 0 : n);
    }

    void tablePortNumberRejects_data() {
        QTest::addColumn<QString>("device");
        // Simple counting would make this 33, which already belongs to /dev/ttyUSB0.
        QTest::newRow("past the range") << "/dev/ttyS32";
        // Accepting the zero would give two different paths the number 34.
        QTest::newRow("leading zero") << "/dev/ttyUSB01";
        QTest::newRow("no number") << "/dev/ttyACM";
        QTest::newRow("suffix") << "/dev/ttyS1x";
        QTest::newRow("other device") << "/dev/pts/3";
    }
    void tablePortNumberRejects() {
        QFETCH(QString, device);
        QCOMPARE(TablePortNumber(device), 0);
    }

    void portsSectionOverrides() {
        const QString ini = writeIni("[Uart]\r\nPort=3\r\n[ports]\r\ncom3 = /dev/pts/9\r\n"
                                     "COM200=/dev/serial/by-id/usb-x\r\n");
        QVERIFY(!ini.isEmpty());
        QCOMPARE(PortDevicePath(3, ini), QStringLiteral("/dev/pts/9"));
        // The section may use numbers beyond the table's 96. The Port key under [Uart] plays no
        // part in this lookup.
        QCOMPARE(PortDevicePath(200, ini), QStringLiteral("/dev/serial/by-id/usb-x"));
        QCOMPARE(PortDevicePath(4, ini), QStringLiteral("/dev/ttyS3"));
    }

    void listSerialPorts() {
        const QString sim = makeDevice("sim");
        const QString adapter = makeDevice("adapter");
        QVERIFY(!sim.isEmpty() && !adapter.isEmpty());
        // Two of the five entries are good. COM2 leads to a missing device, NotAPort is not a COM
        // name, and COM8 repeats the device that COM7 already has.
        const QString ini =
            writeIni("[Ports]\nCOM7=" + sim.toUtf8() +
                     "\nCOM2=/no/such/device\nNotAPort=" + adapter.toUtf8() +
                     "\ncom34=" + adapter.toUtf8() + "\nCOM8=" + sim.toUtf8() + "\n");
        QVERIFY(!ini.isEmpty());
        const QList<SerialDevice> present{{"/dev/ttyUSB1", "FT232R USB UART"}, // COM34, taken
                                          {"/dev/ttyACM0", "CDC ACM"},         // COM65
                                          {"/dev/pts/4", "no number"},
                                          {"/dev/ttyS1", "16550A"}, // COM2, free: listed
                                          {adapter, "Simulated adapter"}};

        const QList<PortInfo> ports = ListSerialPorts(ini, present);

        QStringList got;
        for (const PortInfo& p : ports) {
            got << p.name + " " + p.device + " " + p.description;
        }
        // Mapped ports come first in the file's order, then the table's ports by number, so COM2
        // precedes COM65 although it was passed in later. The simulated adapter takes its
        // description from the list of present devices; COM7 has none there, hence the blank at
        // the end.
        const QStringList expected{"COM7 " + sim + " ", "COM34 " + adapter + " Simulated adapter",
                                   "COM2 /dev/ttyS1 16550A", "COM65 /dev/ttyACM0 CDC ACM"};
        QCOMPARE(got, expected);
    }

    void listWithoutIni() {
        // Without the file the table alone decides: /dev/ttyUSB0 is the first after the 32 ttyS
        // numbers, so COM33.
        const QList<PortInfo> ports =
            ListSerialPorts(m_dir.filePath("missing.ini"), {{"/dev/ttyUSB0", "CH340"}});
        QCOMPARE(ports.size(), 1);
        QCOMPARE(ports[0].name, QStringLiteral("COM33"));
        QCOMPARE(ports[0].device, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ports[0].description, QStringLiteral("CH340"));
    }

    // A USB adapter's name under by-id leads to the device; other entries, dangling links and
    // plain files are not its name.
    void stableName() {
        const QString adapter = makeDevice("ttyUSB0");
        const QString other = makeDevice("ttyUSB1");
        const QString byId = m_dir.filePath("by-id");
        QVERIFY(QDir().mkpath(byId));
        // The links are crossed on purpose: the first name in the folder leads to the second
        // device. Taking the first entry without following it would give the wrong name.
        QVERIFY(QFile::link("../ttyUSB1", byId + "/usb-A-if00-port0"));
        QVERIFY(QFile::link("../ttyUSB0", byId + "/usb-B-if00-port0"));
        QVERIFY(QFile::link("../gone", byId + "/usb-C-if00-port0"));
        QFile plain(byId + "/usb-D-if00-port0");
        QVERIFY(plain.open(QIODevice::WriteOnly));

        QCOMPARE(StableDeviceName(adapter, byId), byId + "/usb-B-if00-port0");
        QCOMPARE(StableDeviceName(other, byId), byId + "/usb-A-if00-port0");
        // The text of the link usb-C does lead to this path, but nothing exists there, so no name
        // may be returned.
        QCOMPARE(StableDeviceName(m_dir.filePath("gone"), byId), QString());
        QCOMPARE(StableDeviceName(adapter, m_dir.filePath("no-such-folder")), QString());

        // The list carries the name, also for a port mapped through [Ports].
        const QString ini = writeIni("[Ports]\nCOM5=" + adapter.toUtf8() + "\n");
        // The adapter is found by its path in both lists and appears once, as COM5. The other
        // device has no entry in the section and gets COM34 from the table.
        const QList<PortInfo> ports =
            ListSerialPorts(ini, {{adapter, "FT232R", byId + "/usb-B-if00-port0"},
                                  {"/dev/ttyUSB1", "CH340", byId + "/usb-A-if00-port0"}});
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].name + " " + ports[0].stableName, "COM5 " + byId + "/usb-B-if00-port0");
        QCOMPARE(ports[1].name + " " + ports[1].stableName, "COM34 " + byId + "/usb-A-if00-port0");
    }
};

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_port_map.moc"
