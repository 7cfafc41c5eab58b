// The window's executable as a user starts it: options read before any display is needed, and
// the system's request to end handled as closing the window.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Runs the built window program as a child process and judges it by its exit status, its output
// streams and the files it leaves behind. One test starts it with no display and checks how
// options end the run. Another starts a simulator, passes the device path it prints to the window
// and reads the driver plugin's messages from standard error. The last sends a signal to a running
// demo and expects a normal end with its temporary folder gone. Temporary directories are declared
// before the processes that use them, so on an early return the processes are destroyed, and
// thereby killed, first.
class TestWindowProcess : public QObject {
    Q_OBJECT

  private slots:
    // Rows with exit code 0 expect text on standard output and silence on standard error; rows
    // with exit code 2 expect the reverse.
    void optionsWithoutDisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--demo"
                              << "";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "--screenshot <file>"
                                    << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "ebikeset 1.6.0\n"
                                 << "";
        QTest::newRow("unknown option")
            << QStringList{"--demo", "--frobnicate"} << 2 << ""
            << "ebikeset: Unknown option 'frobnicate'.\nTry 'ebikeset --help'.\n";
        QTest::newRow("screenshot without file") << QStringList{"--screenshot"} << 2 << ""
                                                 << "Missing value after '--screenshot'";
        QTest::newRow("stray argument") << QStringList{"port"} << 2 << ""
                                        << "ebikeset: unexpected argument 'port'";
        QTest::newRow("help names --device") << QStringList{"--help"} << 0 << "--device <path>"
                                             << "";
        QTest::newRow("device without path") << QStringList{"--device"} << 2 << ""
                                             << "Missing value after '--device'";
        QTest::newRow("device and demo")
            << QStringList{"--demo", "--device", "/dev/ttyUSB0"} << 2 << ""
            << "ebikeset: --demo and --device exclude each other";
    }
    void optionsWithoutDisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A test runner often sets QT_QPA_PLATFORM to offscreen, which would hide an early need
        // for a display. With all three variables gone, a run that set up its window before
        // reading the options would not reach the expected exit code.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(WINDOW_PATH), args);
        QVERIFY(process.waitForFinished(20000));
        // Checked before the exit code, because the code means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString gotOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString gotErr = QString::fromLocal8Bit(process.readAllStandardError());
        // An empty expectation demands an empty stream; otherwise the text only has to occur
        // somewhere, so help output may grow without breaking the rows.
        QVERIFY2(out.isEmpty() ? gotOut.isEmpty() : gotOut.contains(out), qPrintable(gotOut));
        QVERIFY2(err.isEmpty() ? gotErr.isEmpty() : gotErr.contains(err), qPrintable(gotErr));
    }

    // --device: the window reads the simulator through that device for this run, and stores no
    // port setting. The program runs from a folder of its own, which then holds its files.
    void deviceForOneRun() {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        QVERIFY(folder.isValid() && runtime.isValid());
        const QString program = folder.filePath("ebikeset");
        // QFile::copy carries the permissions over, so the copy can be executed.
        QVERIFY(QFile::copy(QStringLiteral(WINDOW_PATH), program));
        QProcess sim;
        sim.start(QStringLiteral(SIM_PATH), {});
        QVERIFY(sim.waitForReadyRead(10000));
        // The simulator's first output line is the device path; trimmed() removes the line end,
        // which would otherwise become part of the --device argument.
        const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY(device.startsWith("/dev/"));

        QProcess window;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", QStringLiteral(DRIVER_PLUGIN_PATH));
        env.insert("QT_QPA_GENERIC_PLUGINS", "ebikesetdriver:read");
        window.setProcessEnvironment(env);
        window.start(program, {"--device", device});
        // Nothing here asks the window to close; it has to end by itself within 60 seconds. The
        // result is kept instead of verified at once, so that the simulator is stopped before a
        // failure can leave the test.
        const bool ended = window.waitForFinished(60000);
        sim.terminate();
        sim.waitForFinished();
        QVERIFY(ended);
        const QString err = QString::fromLocal8Bit(window.readAllStandardError());
        QCOMPARE(window.exitCode(), 0);
        QVERIFY2(err.contains("driver: port status: " + device + ": open"), qPrintable(err));
        QVERIFY2(err.contains("driver: box: Information | Notice | Read finished"),
                 qPrintable(err));
        // Exactly one file must have been written; a missing Temp folder lists as empty and fails
        // here too.
        QCOMPARE(QDir(folder.filePath("Temp")).entryList({"*.can"}, QDir::Files).size(), 1);
        QVERIFY(!QFile::exists(folder.filePath("eBikeSet.ini")));
    }

    // The demo's folder of its own goes, and the program ends normally.
    // Also while a modal dialog runs its own event loop.
    void endRequest_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM, port dialog open") << int(SIGTERM) << true;
    }
    void endRequest() {
        QFETCH(int, signal);
        QFETCH(bool, dialogOpen);
        QTemporaryDir tmp;
        QTemporaryDir runtime;
        QVERIFY(tmp.isValid() && runtime.isValid());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (dialogOpen) {
            // The test plugin opens the dialog from inside and says so.
            env.insert("QT_PLUGIN_PATH", QStringLiteral(DRIVER_PLUGIN_PATH));
            env.insert("QT_QPA_GENERIC_PLUGINS", "ebikesetdriver:hold");
        }
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(WINDOW_PATH), {"--demo"});
        QVERIFY(process.waitForStarted());
        // Reads the directory anew on each call, which the polling below and the final comparison
        // both need.
        const auto entries = [&] {
            return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        };
        // Waits until the demo has created something in TMPDIR. Without this the empty listing at
        // the end would also pass for a program that never made its folder.
        QTRY_VERIFY_WITH_TIMEOUT(!entries().isEmpty(), 20000);
        QByteArray err;
        if (dialogOpen) {
            // The condition is evaluated repeatedly and each read drains the pipe, so the pieces
            // are collected in err; the message may arrive split over several reads.
            QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError())
                                         .contains("driver: holding the port dialog open"),
                                     20000);
        }
        QTest::qWait(500); // the window is up
        // Sent with kill() because QProcess has no call for SIGINT; its terminate() sends SIGTERM
        // on Unix.
        QVERIFY(::kill(pid_t(process.processId()), signal) == 0);
        QVERIFY(process.waitForFinished(20000));
        // A process that dies from an unhandled signal is reported as CrashExit, so NormalExit
        // with code 0 shows that the program took the signal and shut down itself.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(entries(), QStringList());
    }
};

// Provides a QCoreApplication without a GUI, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestWindowProcess)
#include "tst_window_process.moc"
