// ebikeset-cli as a user runs it: a separate process, against ebikeset-sim on a pty or its own
// simulated debugger.
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "sim/pty.h"
#include "sim/simulated_debugger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using settings::SettingsImage;

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result RunCli(const QStringList& args, const QString& program = QStringLiteral(CLI_PATH)) {
    QProcess process;
    process.start(program, args);
    Result result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// ebikeset-sim with the given options; stopped (and its committed image saved, when asked)
// by finish() or at destruction.
class SimProcess {
  public:
    explicit SimProcess(const QStringList& args) {
        process_.start(QStringLiteral(SIM_PATH), args);
        if (process_.waitForReadyRead(10000)) {
            while (!process_.canReadLine() && process_.waitForReadyRead(2000)) {
            }
            device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        }
    }
    ~SimProcess() { finish(); }
    const QString& device() const { return device_; }
    void finish() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }

  private:
    QProcess process_;
    QString device_;
};

void Save(const QString& path, const SettingsImage& image) {
    settings::SaveSettingsFile(path.toStdString(), image);
}

SettingsImage Load(const QString& path) {
    SettingsImage image;
    settings::LoadSettingsFile(path.toStdString(), image);
    return image;
}

// The simulator's controller with every kind of change a write has to carry: values beyond the
// window's ranges, levels out of order, carried bytes of its own.
SettingsImage EditedImage() {
    using namespace settings;
    SettingsImage image = sim::DefaultControllerImage();
    Set(image, speedLimit, 3200);
    Set(image, startupAngle, 200);
    Set(image, levelAcceleration, 6, 0);
    Set(image, levelSpeedLimit, 10, 8);
    Set(image, levelCurrentLimit, 0, 3);
    Set(image, rampCurve2, 600);
    image.bytes[assistBlock.offset + 40] = 0x11;
    image.bytes[systemBlock.offset + 30] = 0x22;
    return image;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void versionAndHelp() {
        const Result version = RunCli({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("ebikeset-cli 1.6.0\n"));
        const Result help = RunCli({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("ebikeset-cli write FILE"));
    }

    void showText_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("wheelCode");
        QTest::addColumn<int>("motor");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("limits") << 2599 << 0x01B5 << 1
                                << QStringList{"Speed limit        25.99 km/h",
                                               "Wheel size (inch)  27.5", "Middle (1)", "HW-V2.1",
                                               "Startup angle      90 degrees"};
        QTest::newRow("no limit, wheel not in the list")
            << 0xFFFF << (26 * 16 + 3) << 7
            << QStringList{"Speed limit        no limit", "26.3 (not in the list)", "Unknow (7)"};
    }
    void showText() {
        QFETCH(int, speed);
        QFETCH(int, wheelCode);
        QFETCH(int, motor);
        QFETCH(QStringList, expected);
        SettingsImage image = sim::DefaultControllerImage();
        settings::Set(image, settings::speedLimit, std::uint16_t(speed));
        settings::Set(image, settings::wheelSizeCode, std::uint16_t(wheelCode));
        settings::Set(image, settings::motorType, std::uint16_t(motor));
        Save(path("show.can"), image);

        const Result shown = RunCli({"show", path("show.can")});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY(shown.err.isEmpty());
        for (const QString& text : expected) {
            QVERIFY2(shown.out.contains(text), qPrintable(text + " not in\n" + shown.out));
        }
        // The nine levels as one table: level, speed, current, acceleration.
        QVERIFY(shown.out.contains(QRegularExpression(R"(\n\s+9\s+100\s+100\s+8\n)")));
    }

    void showJson() {
        SettingsImage image = EditedImage();
        settings::Set(image, settings::wheelSizeCode, 700 * 16);
        Save(path("json.can"), image);
        const Result shown = RunCli({"show", path("json.can"), "--json"});
        QCOMPARE(shown.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(shown.out.toUtf8()).object();

        QCOMPARE(json.value("serialNumber").toString(), QStringLiteral("VT5M2024110701"));
        QCOMPARE(json.value("wheelSize").toString(), QStringLiteral("700"));
        QCOMPARE(json.value("wheelSizeCode").toInt(), 700 * 16);
        for (const settings::Field& field : settings::NumericFields) {
            const QJsonValue value = json.value(QString::fromLatin1(field.name.data()));
            if (field.count == 1) {
                QCOMPARE(value.toInt(-1), int(settings::Get(image, field)));
                continue;
            }
            const QJsonArray levels = value.toArray();
            QCOMPARE(levels.size(), 9);
            for (int i = 0; i < 9; ++i) {
                QCOMPARE(levels[i].toInt(-1), int(settings::Get(image, field, std::size_t(i))));
            }
        }
        // Raw values, not what the window would make of them.
        QCOMPARE(json.value("startupAngle").toInt(), 200);
    }

    void diff_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("jsonField");
        QTest::addColumn<int>("jsonOffset");
        QTest::newRow("equal") << -1 << 0 << 0 << "The settings are equal."
                               << "" << -1;
        QTest::newRow("startup angle") << 260 << 100 << 1 << "startupAngle"
                                       << "startupAngle" << -1;
        QTest::newRow("level") << int(settings::ImageOffset(settings::levelSpeedLimit, 2)) << 77
                               << 1 << "levelSpeedLimit[3]"
                               << "levelSpeedLimit[3]" << -1;
        QTest::newRow("carried assist byte") << 300 << 0x99 << 1 << "offsets: 300"
                                             << "" << 300;
        QTest::newRow("spare byte") << 464 << 1 << 1 << "offsets: 464"
                                    << "" << 464;
    }
    void diff() {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QFETCH(QString, jsonField);
        QFETCH(int, jsonOffset);
        const SettingsImage before = sim::DefaultControllerImage();
        SettingsImage after = before;
        if (offset >= 0) {
            after.bytes[std::size_t(offset)] = std::uint8_t(value);
        }
        Save(path("a.can"), before);
        Save(path("b.can"), after);

        const Result shown = RunCli({"diff", path("a.can"), path("b.can")});
        QCOMPARE(shown.exitCode, exitCode);
        QVERIFY2(shown.out.contains(text), qPrintable(shown.out));
        if (!jsonField.isEmpty()) {
            // Old and new side by side.
            const QString row = shown.out.split('\n').filter(jsonField).value(0);
            QCOMPARE(row.split(' ', Qt::SkipEmptyParts).size(), 3);
        }

        const Result json = RunCli({"diff", path("a.can"), path("b.can"), "--json"});
        QCOMPARE(json.exitCode, exitCode);
        const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(object.value("equal").toBool(), exitCode == 0);
        const QJsonArray fields = object.value("fields").toArray();
        const QJsonArray offsets = object.value("carriedOffsets").toArray();
        QCOMPARE(fields.size(), jsonField.isEmpty() ? 0 : 1);
        if (!jsonField.isEmpty()) {
            QCOMPARE(fields[0].toObject().value("name").toString(), jsonField);
            QCOMPARE(fields[0].toObject().value("new").toString(), QString::number(value));
        }
        QCOMPARE(offsets.size(), jsonOffset < 0 ? 0 : 1);
        if (jsonOffset >= 0) {
            QCOMPARE(offsets[0].toInt(), jsonOffset);
        }
    }

    // Every refusal before any port work: exit 2 and one line on stderr.
    void usageAndFileErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("short file")
            << QStringList{"show", "@short.can"} << "@short.can: Read beyond end of file";
        QTest::newRow("missing file")
            << QStringList{"diff", "@good.can", "@none.can"} << "@none.can: File not found";
        QTest::newRow("write short file") << QStringList{"write", "@short.can", "--demo"}
                                          << "@short.can: Read beyond end of file";
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown option")
            << QStringList{"show", "@good.can", "--fast"} << "unknown option --fast";
        QTest::newRow("no port") << QStringList{"read"} << "exactly one of";
        QTest::newRow("two ports")
            << QStringList{"read", "--demo", "--port", "3"} << "exactly one of";
        QTest::newRow("bad time-out")
            << QStringList{"read", "--demo", "--timeout", "x"} << "--timeout";
        QTest::newRow("show with a port")
            << QStringList{"show", "@good.can", "--demo"} << "files only";
    }
    void usageAndFileErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFile shortFile(path("short.can"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(464, 'x'));
        shortFile.close();
        Save(path("good.can"), sim::DefaultControllerImage());
        for (QString& arg : args) {
            arg.replace('@', dir_.path() + '/');
        }
        message.replace('@', dir_.path() + '/');

        const Result result = RunCli(args);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.startsWith("ebikeset-cli: ") && result.err.count('\n') == 1,
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    void readSucceeds_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::newRow("clean") << QStringList{};
        QTest::newRow("garbage") << QStringList{"--garbage"};
        QTest::newRow("chunks") << QStringList{"--chunks", "5"};
        QTest::newRow("garbage in chunks") << QStringList{"--garbage", "--chunks", "11"};
        QTest::newRow("demo") << QStringList{"demo"};
    }
    void readSucceeds() {
        QFETCH(QStringList, simArgs);
        const QString out = path("read.can");
        QFile::remove(out);
        QStringList args{"read", "--out", out, "--json"};
        std::unique_ptr<SimProcess> sim;
        if (simArgs == QStringList{"demo"}) {
            args << "--demo";
        } else {
            sim = std::make_unique<SimProcess>(simArgs);
            QVERIFY(!sim->device().isEmpty());
            args << "--device" << sim->device();
        }

        const Result result = RunCli(args);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QCOMPARE(Load(out), sim::DefaultControllerImage());
        const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(json.value("hardwareVersion").toString(), QStringLiteral("HW-V2.1"));
        QCOMPARE(json.value("wheelSize").toString(), QStringLiteral("27.5"));
    }

    // Through --port: the executable's own eBikeSet.ini names the device, as for the window.
    void readThroughPortNumber() {
        SimProcess sim({});
        QVERIFY(!sim.device().isEmpty());
        QTemporaryDir exeDir;
        const QString exe = exeDir.filePath("ebikeset-cli");
        QVERIFY(QFile::copy(QStringLiteral(CLI_PATH), exe));
        QFile ini(exeDir.filePath("eBikeSet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Uart]\nPort=7\n[Ports]\nCOM7=" + sim.device().toLocal8Bit() + "\n");
        ini.close();

        const Result result = RunCli({"read", "--port", "7"}, exe);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(result.out.contains("VT5M2024110701"));
    }

    void readFails_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("message");
        QTest::newRow("not linked")
            << QStringList{"--not-linked"} << "the debugger is not linked to the controller";
        QTest::newRow("offline") << QStringList{"--offline"} << "the controller is off line";
        QTest::newRow("missing object")
            << QStringList{"--missing", "0x6010"}
            << "did not complete within 1 s: missing assistBlock (0x6010)";
        QTest::newRow("corrupt object")
            << QStringList{"--corrupt", "0x6002"} << "missing modelName (0x6002)";
        QTest::newRow("unplugged mid-read")
            << QStringList{"--hangup-after", "100"} << "the debugger was removed";
        QTest::newRow("nobody answers")
            << QStringList{"nobody"} << "no status frame from the debugger on";
        QTest::newRow("no such device")
            << QStringList{"none"}
            << "cannot open /nonexistent/tty: There is no device /nonexistent/tty.";
    }
    void readFails() {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, message);
        const QString out = path("failed.can");
        QFile::remove(out);

        std::unique_ptr<SimProcess> sim;
        sim::Pty silent;
        QString device;
        if (simArgs == QStringList{"nobody"}) {
            silent = sim::OpenPty();
            device = QString::fromStdString(silent.slavePath);
        } else if (simArgs == QStringList{"none"}) {
            device = "/nonexistent/tty";
        } else {
            sim = std::make_unique<SimProcess>(simArgs);
            device = sim->device();
        }
        QVERIFY(!device.isEmpty());

        const Result result = RunCli({"read", "--device", device, "--timeout", "1", "--out", out});
        if (silent.master >= 0) {
            ::close(silent.master);
        }
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY(result.out.isEmpty());
        QVERIFY(!QFile::exists(out));
    }

    void writeIsVerified() {
        const SettingsImage file = EditedImage();
        const SettingsImage prepared = settings::PrepareWrite(file);
        QVERIFY(prepared != file); // the window's adjustments have something to do
        Save(path("edited.can"), file);
        const QString committed = path("committed.can");
        QFile::remove(committed);

        SimProcess sim({"--save-committed", committed});
        QVERIFY(!sim.device().isEmpty());
        const Result result = RunCli({"write", path("edited.can"), "--device", sim.device()});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err + result.out));
        QVERIFY(result.out.contains("startupAngle"));
        QVERIFY(result.out.contains("holds what was written"));
        sim.finish();
        QCOMPARE(Load(committed), prepared);
    }

    void writeWithoutVerify() {
        Save(path("edited.can"), EditedImage());
        const QString committed = path("committed-nv.can");
        SimProcess sim({"--save-committed", committed, "--ignore-write", "0x6011"});
        const Result result =
            RunCli({"write", path("edited.can"), "--device", sim.device(), "--no-verify"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(!result.out.contains("Read back"));
        sim.finish();
        // The writes that were taken were committed.
        const SettingsImage held = Load(committed);
        const SettingsImage prepared = settings::PrepareWrite(EditedImage());
        QCOMPARE(settings::Get(held, settings::startupAngle), std::uint16_t(180));
        QCOMPARE(settings::Get(held, settings::levelAcceleration, 1),
                 settings::Get(prepared, settings::levelAcceleration, 1));
    }

    void writeFindsDifferences() {
        Save(path("edited.can"), EditedImage());
        SimProcess sim({"--ignore-write", "0x6010"});
        const Result result = RunCli({"write", path("edited.can"), "--device", sim.device()});
        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains("verification failed"), qPrintable(result.err));
        const QString report = result.out.mid(result.out.indexOf("Read back"));
        QVERIFY2(report.contains(QRegularExpression(R"(levelAcceleration\[1\]\s+6\s+1\n)")),
                 qPrintable(report));
        QVERIFY(report.contains(QRegularExpression(R"(rampCurve2\s+500\s+200\n)")));
        QVERIFY(report.contains("offsets: 310"));
        QVERIFY(!report.contains("startupAngle"));
        QVERIFY(!report.contains("levelSpeedLimit"));
    }

    // A device the user may not use: the reason names its group and what to do. As root the tool
    // runs as nobody, since root may open any device.
    void refusedDeviceSaysWhy() {
        SimProcess sim({});
        const QByteArray device = QFile::encodeName(sim.device());
        QVERIFY(!device.isEmpty());
        QStringList command{QStringLiteral(CLI_PATH), "read", "--device", sim.device()};
        QString expected;
        if (::geteuid() == 0) {
            const group* dialout = ::getgrnam("dialout");
            if (dialout == nullptr) {
                QSKIP("no group dialout on this system");
            }
            QVERIFY(::chown(device.constData(), 0, dialout->gr_gid) == 0);
            QVERIFY(::chmod(device.constData(), 0660) == 0);
            command = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
            command.prepend("setpriv");
            expected = QStringLiteral(
                "belongs to group \"dialout\", and you are not a member of it. Serial adapters "
                "belong to group \"dialout\": add yourself with \"sudo usermod -aG dialout "
                "$USER\", "
                "then log out and log in again.");
        } else {
            QVERIFY(::chmod(device.constData(), 0) == 0);
            expected =
                QStringLiteral("is yours, but its permissions do not let you read and write it.");
        }
        const Result result = RunCli(command.mid(1), command.first());
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.startsWith("ebikeset-cli: cannot open " + sim.device() +
                                       ": Permission denied: "),
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(expected), qPrintable(result.err));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
