/*
 * Checks where settings, data and temporary files go, depending on whether the user may write the
 * program's folder. The portable case calls UserFileLocations in this process. The installed case
 * starts the program at PROBE_PATH with a prepared environment, so that HOME, the XDG variables
 * and the user id can differ from those of the test, and then compares the folders it prints. Both
 * cases work inside temporary folders.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class TestAppPaths : public QObject {
    Q_OBJECT

  private slots:
    void writableProgramFolderIsPortable() {
        QTemporaryDir program;
        QVERIFY(program.isValid());
        const platform::UserFiles files = platform::UserFileLocations(program.path());
        QCOMPARE(files.settingsDir, program.path());
        QCOMPARE(files.dataDir, program.path());
        QCOMPARE(files.tempDir, program.path() + "/Temp");
    }

    // A program folder the user may not write (an installed copy): the user's folders. Root may
    // write anywhere, so the probe runs as nobody there.
    void installedCopyUsesTheUsersFolders_data() {
        QTest::addColumn<bool>("xdg");
        QTest::newRow("defaults under HOME") << false;
        QTest::newRow("XDG folders") << true;
    }
    void installedCopyUsesTheUsersFolders() {
        QFETCH(bool, xdg);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString program = scratch.filePath("usr/bin");
        const QString home = scratch.filePath("home");
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(home));
        // QTemporaryDir makes its folder for the owner alone. Others need read and search rights
        // here, or the probe running as nobody could not reach the folders below.
        QVERIFY(QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther));

        // The two XDG variables are taken out first, so a value from the caller's session cannot
        // upset the row that expects the defaults under HOME.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DATA_HOME");
        QString config = home + "/.config";
        QString data = home + "/.local/share";
        if (xdg) {
            config = home + "/cfg";
            data = home + "/data";
            env.insert("XDG_CONFIG_HOME", config);
            env.insert("XDG_DATA_HOME", data);
        }
        QString command = QStringLiteral(PROBE_PATH);
        QStringList args{program};
        if (::geteuid() == 0) {
            // The probe has to make folders under home, which root has just created, so home
            // changes owner before the probe starts.
            QVERIFY(::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);
            // The argument list takes in the probe's path from command, so it must be built before
            // command becomes setpriv.
            args =
                QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", command} + args;
            command = "setpriv";
        }
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(command, args);
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitCode(), 0);
        // Dropping empty parts removes the one after the last line ending. An empty path would
        // vanish too and make the list too short to match.
        const QStringList lines =
            QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines,
                 (QStringList{config + "/ebikeset", data + "/ebikeset", data + "/ebikeset/Temp"}));
        // Made at once, so the first setting written finds its folder.
        QVERIFY(QFileInfo(config + "/ebikeset").isDir());
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_app_paths.moc"
