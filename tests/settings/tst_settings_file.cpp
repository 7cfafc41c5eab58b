/*
 * Checks loading and saving of 465-byte settings files, above all what is left on disk when
 * something goes wrong. Each test gets a fresh temporary folder, fills it with recognisable
 * patterns, runs a load or save, and then compares the file's bytes, the error and the folder's
 * entries. Failures are produced with real system means: resource limits, special files,
 * permissions, locks and injected faults. Where the process itself must differ, as another user,
 * with faulty system calls or blocked on a lock, the tests start the settings file tool and read
 * what it prints.
 */
#include "settings/settings_file.h"
#include "tests/support/fault_injection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using settings::SettingsFileError;
using settings::SettingsImage;

namespace {

// The steps of 31 wrap at 256, and since 31 is odd a value recurs only after 256 bytes. Two
// different seeds differ at every position, so a mix of old and new content cannot pass for
// either.
SettingsImage Patterned(std::uint8_t seed) {
    SettingsImage image;
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        image.bytes[i] = std::uint8_t(seed + i * 31);
    }
    return image;
}

// Copies the bytes, so the result stays valid after a temporary image such as `Patterned(7)` is
// gone.
QByteArray Bytes(const SettingsImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.bytes.data()), int(image.bytes.size()));
}

// Opening for writing empties an existing file first. The file closes on return, so the next step
// sees the whole content.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A missing file gives a marker text, which makes a comparison fail visibly where an empty result
// might be mistaken for an empty file.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs f, expecting a SettingsFileError with the given cause; returns its message.
template <class F> QString ExpectFailure(F&& f, SettingsFileError::Cause cause) {
    try {
        f();
    } catch (const SettingsFileError& e) {
        // A wrong cause is returned as text, not asserted here, so the caller's comparison of
        // messages fails and shows what came instead. Exceptions of other types pass through.
        if (e.cause() != cause) {
            return QStringLiteral("cause %1 instead of %2: %3")
                .arg(int(e.cause()))
                .arg(int(cause))
                .arg(e.what());
        }
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("no failure");
}

struct Account {
    uid_t uid;
    gid_t gid;
};

// User and group are looked up separately, and a system lacking either gives no account, on which
// the tests that need one skip. The ids are copied out at once because the lookup results live in
// storage owned by the C library.
std::optional<Account> Nobody() {
    const passwd* user = ::getpwnam("nobody");
    const group* grp = ::getgrnam("nogroup");
    if (user == nullptr || grp == nullptr) {
        return std::nullopt;
    }
    return Account{user->pw_uid, grp->gr_gid};
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before each test function and each data row. Replacing the pointer also
    // removes the previous folder, so rows can reuse the same file names.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void emptyImageSavesZeros();
    void roundTripIsByteForByte();
    void loadsFirst465BytesOfLongerFile();
    void refusesShortFile_data();
    void refusesShortFile();
    void reportsMissingFileAndFolder();
    void readOnlyFileLoadsButIsNotReplaced();
    void tooManyOpenFiles();
    void fullDiskIsReported();
    void failedWriteKeepsOldFile();
    void messages_data();
    void messages();
    void loadRefusesWhatIsNoFile_data();
    void loadRefusesWhatIsNoFile();
    void loadsFromDescriptor();
    void saveEdges_data();
    void saveEdges();
    void saveAsUnprivilegedUser_data();
    void saveAsUnprivilegedUser();
    void loadAsUnprivilegedUser_data();
    void loadAsUnprivilegedUser();
    void systemErrorsAtSave_data();
    void systemErrorsAtSave();
    void sideEffectsOfSave_data();
    void sideEffectsOfSave();
    void staleTemporaries_data();
    void staleTemporaries();
    void saveWaitsForTheLock();
    void newFileNeverReplacesAnEntry();
    void newFileFailureNamesPath();

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Saves Patterned(8) over bike.can (holding Patterned(1), mode 0644) with the settings file
    // tool while `call` fails with EIO on the descriptors `on` names; returns what the tool
    // printed, its error or nothing.
    QString saveWithFault(const QString& call, const QString& on, int error);
};

void TestSettingsFile::emptyImageSavesZeros() {
    settings::SaveSettingsFile(path("zero.can").toStdString(), SettingsImage{});
    QCOMPARE(ReadFile(path("zero.can")), QByteArray(465, '\0'));
}

void TestSettingsFile::roundTripIsByteForByte() {
    const QByteArray original = Bytes(Patterned(7));
    WriteFile(path("a.can"), original);
    SettingsImage image;
    settings::LoadSettingsFile(path("a.can").toStdString(), image);
    settings::SaveSettingsFile(path("b.can").toStdString(), image);
    QCOMPARE(ReadFile(path("b.can")), original);
    // Replacing an existing file gives exactly the new content.
    settings::SaveSettingsFile(path("a.can").toStdString(), Patterned(9));
    QCOMPARE(ReadFile(path("a.can")), Bytes(Patterned(9)));
    // Temporary files have names starting with a dot, so the listing must include hidden entries
    // to notice one left behind. The two expected files are a.can and b.can.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers
}

void TestSettingsFile::loadsFirst465BytesOfLongerFile() {
    // The tail uses a byte of its own. Extra content is accepted and ignored, not treated as an
    // error.
    WriteFile(path("long.can"), Bytes(Patterned(3)) + QByteArray(100, '\xEE'));
    SettingsImage image;
    settings::LoadSettingsFile(path("long.can").toStdString(), image);
    QCOMPARE(Bytes(image), Bytes(Patterned(3)));
}

void TestSettingsFile::refusesShortFile_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    // 464 is the largest size that must still be refused.
    QTest::newRow("one byte short") << 464;
}

void TestSettingsFile::refusesShortFile() {
    QFETCH(int, size);
    WriteFile(path("short.can"), QByteArray(size, '\x42'));
    // The image starts with a known pattern so that a partly finished load would show: a failed
    // load must not change the caller's image.
    SettingsImage image = Patterned(1);
    QCOMPARE(
        ExpectFailure([&] { settings::LoadSettingsFile(path("short.can").toStdString(), image); },
                      SettingsFileError::ReadBeyondEnd),
        QStringLiteral("Read beyond end of file"));
    QVERIFY(image == Patterned(1));
    // How short it is, for a message that says so.
    try {
        // The helper returns only the message, so the load is repeated to reach the count of bytes
        // that were read.
        settings::LoadSettingsFile(path("short.can").toStdString(), image);
    } catch (const SettingsFileError& e) {
        QCOMPARE(e.bytesRead(), std::size_t(size));
    }
}

void TestSettingsFile::reportsMissingFileAndFolder() {
    SettingsImage image = Patterned(1);
    const std::string missingFile = path("none.can").toStdString();
    const std::string missingFolder = path("nofolder/x.can").toStdString();
    // The system reports a missing file and a missing folder with the same error number, ENOENT.
    // The load has to tell them apart: the first is "File not found", the second "Invalid
    // filename".
    QCOMPARE(ExpectFailure([&] { settings::LoadSettingsFile(missingFile, image); },
                           SettingsFileError::FileNotFound),
             QStringLiteral("File not found"));
    QCOMPARE(ExpectFailure([&] { settings::LoadSettingsFile(missingFolder, image); },
                           SettingsFileError::InvalidFilename),
             QStringLiteral("Invalid filename"));
    QCOMPARE(ExpectFailure([&] { settings::SaveSettingsFile(missingFolder, image); },
                           SettingsFileError::InvalidFilename),
             QStringLiteral("Invalid filename"));
    QVERIFY(image == Patterned(1));
}

void TestSettingsFile::readOnlyFileLoadsButIsNotReplaced() {
    const QByteArray old = Bytes(Patterned(5));
    WriteFile(path("ro.can"), old);
    // The file gets no write permission for anyone, which loading does not need.
    QVERIFY(QFile::setPermissions(path("ro.can"), QFile::ReadOwner | QFile::ReadGroup));
    SettingsImage image;
    settings::LoadSettingsFile(path("ro.can").toStdString(), image);
    QCOMPARE(Bytes(image), old);
    // Refused even for root, who could write it.
    QCOMPARE(ExpectFailure(
                 [&] { settings::SaveSettingsFile(path("ro.can").toStdString(), Patterned(8)); },
                 SettingsFileError::AccessDenied),
             QStringLiteral("File access denied"));
    QCOMPARE(ReadFile(path("ro.can")), old);
}

void TestSettingsFile::tooManyOpenFiles() {
    WriteFile(path("x.can"), Bytes(Patterned(1)));
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit none = saved;
    // Only the soft limit drops to 0; the hard limit stays, so the old value can be restored.
    // Descriptors that are already open keep working, but no new one can be made.
    none.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
    SettingsImage image;
    const QString message =
        ExpectFailure([&] { settings::LoadSettingsFile(path("x.can").toStdString(), image); },
                      SettingsFileError::TooManyOpenFiles);
    // The limit is restored before the comparison, because a failed comparison leaves the function
    // and later tests could then open nothing.
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(message, QStringLiteral("Too many open files"));
}

void TestSettingsFile::fullDiskIsReported() {
    // This device can be opened for writing but answers each write with ENOSPC, which imitates a
    // full disk without filling one.
    if (!QFile::exists("/dev/full")) {
        QSKIP("/dev/full is not available");
    }
    QCOMPARE(ExpectFailure([] { settings::SaveSettingsFile("/dev/full", Patterned(2)); },
                           SettingsFileError::DiskFull),
             QStringLiteral("Disk full"));
}

// A write that fails part-way (here: a file size limit of 100 bytes) leaves the old file whole
// and no temporary file behind.
void TestSettingsFile::failedWriteKeepsOldFile() {
    const QByteArray old = Bytes(Patterned(4));
    WriteFile(path("keep.can"), old);
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit sends SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write returns an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 100 bytes are fewer than the 465 of an image, so the write starts and then fails.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        settings::SaveSettingsFile(path("keep.can").toStdString(), Patterned(6));
        message = "no failure";
    } catch (const SettingsFileError& e) {
        message = e.what();
    }
    // Limit and signal handler are put back before the checks, since a failed check returns at
    // once and would leave them in force for the following tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(message, QStringLiteral("File too large"));
    QCOMPARE(ReadFile(path("keep.can")), old);
    // The temporary file must be gone as well, not only the old content kept.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.can"});
}

// The table's causes by number, and the system's error numbers named by the table where it has
// a message, else in the system's words: never a system error taken for the table's cause of
// the same number.
void TestSettingsFile::messages_data() {
    // Zero builds the error from the cause alone; other values go through `fromErrno`, which must
    // pick the cause itself.
    QTest::addColumn<int>("systemError"); // 0: the cause itself
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 0 << 2 << "File not found";
    QTest::newRow("3") << 0 << 3 << "Invalid filename";
    QTest::newRow("4") << 0 << 4 << "Too many open files";
    QTest::newRow("5") << 0 << 5 << "File access denied";
    QTest::newRow("100") << 0 << 100 << "Read beyond end of file";
    QTest::newRow("101") << 0 << 101 << "Disk full";
    QTest::newRow("not a regular file")
        << 0 << int(SettingsFileError::NotRegularFile) << "Not a regular file";
    // EACCES has a message in the table, so it becomes cause 5 while the original error number
    // stays available.
    QTest::newRow("access refused") << EACCES << 5 << "File access denied";
    QTest::newRow("no space") << ENOSPC << 101 << "Disk full";
    QTest::newRow("system's own words")
        << EISDIR << int(SettingsFileError::SystemError) << "Is a directory";
    QTest::newRow("I/O error, numbered as the table's 5")
        << EIO << int(SettingsFileError::SystemError) << "Input/output error";
    QTest::newRow("interrupted, numbered as the table's 4")
        << EINTR << int(SettingsFileError::SystemError) << "Interrupted system call";
    // The system has no text of its own for this number, so the message falls back to one that
    // carries the number.
    QTest::newRow("no words") << 999 << int(SettingsFileError::SystemError) << "I/O error 999";
}

void TestSettingsFile::messages() {
    QFETCH(int, systemError);
    QFETCH(int, cause);
    QFETCH(QString, text);
    const SettingsFileError error =
        systemError == 0 ? SettingsFileError(SettingsFileError::Cause(cause))
                         : SettingsFileError::fromErrno(systemError, path("x.can").toStdString());
    QCOMPARE(QString::fromStdString(error.what()), text);
    QCOMPARE(int(error.cause()), cause);
    // An error made from a table cause reports 0 here, so callers can tell that no system call
    // stood behind it.
    QCOMPARE(error.systemError(), systemError);
}

void TestSettingsFile::loadRefusesWhatIsNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A folder keeps the system's own words, while other special files share one message.
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("FIFO without a writer") << "fifo"
                                           << "Not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "Not a regular file";
}

// Nothing but a regular file is read: a FIFO would wait for a writer, a device never ends.
void TestSettingsFile::loadRefusesWhatIsNoFile() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QCOMPARE(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    // A name with a leading slash is used as it is; the others lie in the test's folder.
    const std::string target = (name.startsWith('/') ? name : path(name)).toStdString();
    SettingsImage image = Patterned(1);
    try {
        // The call must return by itself: opening a FIFO in the ordinary way for reading would
        // block until a writer came, and reading /dev/zero to its end would never finish.
        settings::LoadSettingsFile(target, image);
        QFAIL("loaded");
    } catch (const SettingsFileError& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    QVERIFY(image == Patterned(1));
}

// A descriptor handed in by the caller may be a pipe, unlike a path, which must name a regular
// file. A pipe has no size to ask for and cannot be rewound, so the load has to count what it
// reads.
void TestSettingsFile::loadsFromDescriptor() {
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const QByteArray content = Bytes(Patterned(3)) + "tail";
    // The 465 bytes and the 4 of the tail fit into the pipe's buffer, so this write finishes
    // although nobody is reading yet.
    QCOMPARE(::write(fds[1], content.constData(), size_t(content.size())), content.size());
    ::close(fds[1]);
    SettingsImage image;
    settings::LoadSettingsFd(fds[0], image);
    ::close(fds[0]);
    QCOMPARE(Bytes(image), Bytes(Patterned(3)));

    QCOMPARE(::pipe(fds), 0);
    // The write end is closed after these five bytes, so the reader meets the end of the data and
    // reports it short instead of waiting for more.
    QCOMPARE(::write(fds[1], "short", 5), 5);
    ::close(fds[1]);
    QCOMPARE(ExpectFailure([&] { settings::LoadSettingsFd(fds[0], image); },
                           SettingsFileError::ReadBeyondEnd),
             QStringLiteral("Read beyond end of file"));
    ::close(fds[0]);
    // The image still holds the result of the first load, so the failed one left it untouched.
    QCOMPARE(Bytes(image), Bytes(Patterned(3)));
}

void TestSettingsFile::saveEdges_data() {
    QTest::addColumn<QString>("name");    // what the save is given
    QTest::addColumn<QString>("written"); // the file that must then hold the image, or empty
    QTest::addColumn<QString>("message"); // the failure, or empty
    // The link points to a file that does not exist yet. The save follows it and creates made.can
    // instead of putting a plain file in the link's place.
    QTest::newRow("dangling link creates its target") << "dangling.can"
                                                      << "made.can"
                                                      << "";
    QTest::newRow("link to a file replaces the file") << "link.can"
                                                      << "real.can"
                                                      << "";
    // The name has 254 characters, and common Linux file systems allow 255 bytes. A temporary name
    // formed by adding a longer suffix to it would be refused, so the save cannot build one that
    // way.
    QTest::newRow("longest name") << QString(250, 'n') + ".can" << QString(250, 'n') + ".can"
                                  << "";
    QTest::newRow("folder") << "folder"
                            << ""
                            << "Is a directory";
    // Opening a FIFO for writing without waiting fails with ENXIO when nobody reads from it, and
    // the message is the system's text for that.
    QTest::newRow("FIFO without a reader") << "fifo"
                                           << ""
                                           << "No such device or address";
    QTest::newRow("another user's file keeps its owner") << "theirs.can"
                                                         << "theirs.can"
                                                         << "";
}

void TestSettingsFile::saveEdges() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, message);
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory of the test.
    QVERIFY(QFile::link("made.can", path("dangling.can")));
    WriteFile(path("real.can"), Bytes(Patterned(1)));
    QVERIFY(QFile::link("real.can", path("link.can")));
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QCOMPARE(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    const auto nobody = Nobody();
    if (name == "theirs.can") {
        // Only root can give a file to another user, so without root this row is skipped and the
        // others still run.
        if (::geteuid() != 0 || !nobody) {
            QSKIP("needs root, who may save over another user's file, and the user nobody");
        }
        WriteFile(path(name), Bytes(Patterned(1)));
        QCOMPARE(::chown(path(name).toLocal8Bit().constData(), nobody->uid, nobody->gid), 0);
    }

    QString failure;
    try {
        settings::SaveSettingsFile(path(name).toStdString(), Patterned(8));
    } catch (const SettingsFileError& e) {
        failure = QString::fromStdString(e.what());
    }
    QCOMPARE(failure, message);
    // Rows that expect a failure leave this column empty, as no file holds the new image then.
    if (!written.isEmpty()) {
        QCOMPARE(ReadFile(path(written)), Bytes(Patterned(8)));
    }
    // Links stay links, and nothing is left behind.
    QVERIFY(QFileInfo(path("dangling.can")).isSymLink());
    QVERIFY(QFileInfo(path("link.can")).isSymLink());
    if (name == "theirs.can") {
        // A new file renamed over the old one would belong to root, so the save has to carry owner
        // and group over.
        QCOMPARE(QFileInfo(path(name)).ownerId(), nobody->uid);
        QCOMPARE(QFileInfo(path(name)).groupId(), nobody->gid);
    }
    for (const QString& entry : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(!entry.startsWith('.'), qPrintable(entry));
    }
}

void TestSettingsFile::saveAsUnprivilegedUser_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileIsTheirs");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("message");
    // The leading 1 is the sticky bit: anyone may create files in the folder, but only the owner
    // of a file, the owner of the folder or root may rename or delete it. Mode 0644 also bars
    // writing into the file itself.
    QTest::newRow("another's file in a shared folder")
        << 01777 << true << false << 0644 << "File access denied";
    // The folder belongs to root and accepts no new names from nobody, so no temporary file can be
    // made beside the target. The save must still succeed, because the user may write to the file
    // itself.
    QTest::newRow("own file in a locked folder") << 0755 << true << true << 0644 << "";
    // 0640 differs from the mode a new file usually gets, so a save that forgot to copy the mode
    // would show.
    QTest::newRow("own file in a shared folder keeps its mode")
        << 01777 << true << true << 0640 << "";
    // With no old file to write into and no right to add one, the save has to fail. The file mode
    // is not used in this row.
    QTest::newRow("new file in a locked folder")
        << 0755 << false << false << 0 << "File access denied";
}

// Permission bits stop only other users, so these run as "nobody".
void TestSettingsFile::saveAsUnprivilegedUser() {
    QFETCH(int, folderMode);
    QFETCH(bool, fileExists);
    QFETCH(bool, fileIsTheirs);
    QFETCH(int, fileMode);
    QFETCH(QString, message);
    const auto nobody = Nobody();
    if (::geteuid() != 0 || !nobody || QStandardPaths::findExecutable("setpriv").isEmpty()) {
        QSKIP("needs root, the user nobody and setpriv to act as another user");
    }
    // The tool is copied where nobody can reach it.
    const QString tool = path("tool");
    QVERIFY(QFile::copy(SETTINGS_FILE_TOOL, tool));
    QVERIFY(QDir(m_dir->path()).mkdir("shop"));
    const QString folder = path("shop");
    const QString file = folder + "/bike.can";
    const QByteArray old = Bytes(Patterned(1));
    struct stat before {};
    if (fileExists) {
        WriteFile(file, old);
        QCOMPARE(::chmod(file.toLocal8Bit().constData(), mode_t(fileMode)), 0);
        if (fileIsTheirs) {
            QCOMPARE(::chown(file.toLocal8Bit().constData(), nobody->uid, nobody->gid), 0);
        }
        // Taken after the changes of mode and owner, so it records the state the save has to
        // preserve.
        QCOMPARE(::stat(file.toLocal8Bit().constData(), &before), 0);
    }
    // QTemporaryDir makes its folder accessible to its owner only, and nobody could not even pass
    // through it to the tool or the file.
    QCOMPARE(::chmod(m_dir->path().toLocal8Bit().constData(), 0755), 0);
    QCOMPARE(::chmod(tool.toLocal8Bit().constData(), 0755), 0);
    // This folder stays root's own. Its mode is set last, when the file is already in place.
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), mode_t(folderMode)), 0);

    QProcess run;
    // Besides user and group, the extra groups are cleared, as root's memberships could otherwise
    // still grant access. The 8 asks the tool for the pattern that `Patterned(8)` yields here.
    run.start("setpriv",
              {"--reuid=nobody", "--regid=nogroup", "--clear-groups", tool, "save", file, "8"});
    QVERIFY(run.waitForFinished(10000));
    // The tool prints the error message, and nothing when the save succeeds.
    QCOMPARE(QString::fromLocal8Bit(run.readAllStandardOutput()), message);

    struct stat after {};
    const bool existsAfter = ::stat(file.toLocal8Bit().constData(), &after) == 0;
    QCOMPARE(existsAfter, fileExists);
    // For the new file the check ends here: after the refusal no file may exist, not even an empty
    // one.
    if (!fileExists) {
        return;
    }
    QCOMPARE(ReadFile(file), message.isEmpty() ? Bytes(Patterned(8)) : old);
    QCOMPARE(after.st_uid, before.st_uid);
    // The mask drops the file type and keeps the permission bits together with set-user-id,
    // set-group-id and sticky.
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"bike.can"});
}

// A planted link or file at the name is neither followed nor replaced: both are kept.
void TestSettingsFile::newFileNeverReplacesAnEntry() {
    WriteFile(path("victim"), "precious");
    // The first name to be tried is taken by a link to another file. Following it would overwrite
    // that file's content.
    QVERIFY(QFile::link(path("victim"), path("Temp1.can")));
    WriteFile(path("Temp1-2.can"), "older copy");
    const std::string made =
        settings::SaveNewSettingsFile(m_dir->path().toStdString(), "Temp1", Patterned(4));
    // The suffixes start at -2, which is taken too, so the copy lands on -3 and the caller learns
    // the name that was really used.
    QCOMPARE(QString::fromStdString(made), path("Temp1-3.can"));
    QCOMPARE(ReadFile(path("Temp1-3.can")), Bytes(Patterned(4)));
    QCOMPARE(ReadFile(path("victim")), QByteArray("precious"));
    QCOMPARE(ReadFile(path("Temp1-2.can")), QByteArray("older copy"));
    QVERIFY(QFileInfo(path("Temp1.can")).isSymLink());
}

void TestSettingsFile::newFileFailureNamesPath() {
    const QString folder = path("missing");
    QCOMPARE(
        ExpectFailure(
            [&] { settings::SaveNewSettingsFile(folder.toStdString(), "Temp2", Patterned(4)); },
            SettingsFileError::InvalidFilename),
        QStringLiteral("Invalid filename: %1/Temp2.can").arg(folder));
}

// As a user other than the file's owner, the system's refusals are named by the table.
void TestSettingsFile::loadAsUnprivilegedUser_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("a file the user may not read") << "bike.can"
                                                  << "File access denied";
    // bike.can is a file, so nothing can lie beneath it. This gets the same message as a missing
    // folder.
    QTest::newRow("a path through a file that is no folder") << "bike.can/x.can"
                                                             << "Invalid filename";
}

void TestSettingsFile::loadAsUnprivilegedUser() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    if (::geteuid() != 0 || !Nobody() || QStandardPaths::findExecutable("setpriv").isEmpty()) {
        QSKIP("needs root, the user nobody and setpriv to act as another user");
    }
    const QString tool = path("tool");
    QVERIFY(QFile::copy(SETTINGS_FILE_TOOL, tool));
    WriteFile(path("bike.can"), Bytes(Patterned(1)));
    // Only the owner, root, may read the file, so the tool is refused when it runs as nobody.
    QCOMPARE(::chmod(path("bike.can").toLocal8Bit().constData(), 0600), 0);
    QCOMPARE(::chmod(m_dir->path().toLocal8Bit().constData(), 0755), 0);
    QCOMPARE(::chmod(tool.toLocal8Bit().constData(), 0755), 0);

    QProcess run;
    run.start("setpriv",
              {"--reuid=nobody", "--regid=nogroup", "--clear-groups", tool, "load", path(name)});
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(QString::fromLocal8Bit(run.readAllStandardOutput()), message);
    // The exit code reports the failure as well, for callers that do not read the output.
    QCOMPARE(run.exitCode(), 1);
}

QString TestSettingsFile::saveWithFault(const QString& call, const QString& on, int error) {
    // Each call starts again from the old content, and the mode is set explicitly because the one
    // a new file gets depends on the process's umask.
    WriteFile(path("bike.can"), Bytes(Patterned(1)));
    ::chmod(path("bike.can").toLocal8Bit().constData(), 0644);
    QProcess run;
    // The fault is passed through the environment of the child, so system calls of the test itself
    // keep working. It has to be set before the start.
    run.setProcessEnvironment(testsupport::FaultEnvironment(call, on, error));
    run.start(SETTINGS_FILE_TOOL, {"save", path("bike.can"), "8"});
    if (!run.waitForFinished(10000)) {
        return QStringLiteral("the tool did not end");
    }
    // Both streams are joined, so a complaint on the error stream also makes the comparison with
    // the expected message fail.
    return QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
}

// The system's failures while a new file is made ready are named in its words (an I/O error is
// no "File access denied"), and the file being replaced stays as it was: the data is on disk
// before the rename, or there is no rename.
void TestSettingsFile::systemErrorsAtSave_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("I/O error at fsync") << "fsync" << EIO << "Input/output error";
    // A write error may surface only when the file is closed, so the result of `close` has to be
    // checked before the rename too.
    QTest::newRow("I/O error at close") << "close" << EIO << "Input/output error";
    QTest::newRow("full disk at fsync") << "fsync" << ENOSPC << "Disk full";
}

void TestSettingsFile::systemErrorsAtSave() {
    QFETCH(QString, call);
    QFETCH(int, error);
    QFETCH(QString, message);
    QCOMPARE(saveWithFault(call, "file", error), message);
    // The fault struck the new file, before the rename, so the name still leads to the old
    // content.
    QCOMPARE(ReadFile(path("bike.can")), Bytes(Patterned(1)));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bike.can"});
}

// What a save does besides writing: it keeps the file's mode or fails, and syncs the folder
// that holds the new name, reporting a failure of either.
void TestSettingsFile::sideEffectsOfSave_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("on");
    QTest::addColumn<bool>("replaced");
    // The mode is set on the new file before it takes the old one's place, so this failure leaves
    // the old content.
    QTest::newRow("the mode cannot be kept") << "fchmod"
                                             << "file" << false;
    // The folder is synced after the rename. The new content is already in place when the error is
    // reported, so an error from a save does not by itself mean that the old file is still there.
    QTest::newRow("the folder cannot be synced") << "fsync"
                                                 << "folder" << true;
}

void TestSettingsFile::sideEffectsOfSave() {
    QFETCH(QString, call);
    QFETCH(QString, on);
    QFETCH(bool, replaced);
    QCOMPARE(saveWithFault(call, on, EIO), QStringLiteral("Input/output error"));
    QCOMPARE(ReadFile(path("bike.can")), Bytes(Patterned(replaced ? 8 : 1)));
    // Qt keeps one hexadecimal digit each for owner, current user, group and others, so 0644 reads
    // as 0x6644. The user digit repeats the owner's because the test made the file itself.
    QCOMPARE(QFileInfo(path("bike.can")).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                 QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bike.can"});
}

// A save removes what saves killed part-way left in its folder, and nothing else: only the
// tool's own temporary names, only regular files of the user, only those older than an hour.
void TestSettingsFile::staleTemporaries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, link or folder
    QTest::addColumn<bool>("theirs");  // another user's
    QTest::addColumn<int>("minutes");  // since its last change
    QTest::addColumn<bool>("removed");
    // The name is the prefix followed by six characters, and two hours are past the limit of one
    // hour.
    QTest::newRow("left two hours ago") << ".ebikeset-a1B2c3"
                                        << "file" << false << 120 << true;
    // A file this young may belong to a save that is still running, so it is left alone.
    QTest::newRow("left half an hour ago") << ".ebikeset-a1B2c3"
                                           << "file" << false << 30 << false;
    QTest::newRow("another user's") << ".ebikeset-a1B2c3"
                                    << "file" << true << 120 << false;
    QTest::newRow("a link") << ".ebikeset-a1B2c3"
                            << "link" << false << 120 << false;
    QTest::newRow("a folder") << ".ebikeset-a1B2c3"
                              << "folder" << false << 120 << false;
    // The prefix alone is not enough: what follows it here does not have the form of the six
    // characters above, so the file is taken for somebody's own.
    QTest::newRow("another prefix") << ".ebikeset-old.can"
                                    << "file" << false << 120 << false;
    QTest::newRow("another program's") << ".mytool-a1B2c3"
                                       << "file" << false << 120 << false;
}

void TestSettingsFile::staleTemporaries() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, theirs);
    QFETCH(int, minutes);
    QFETCH(bool, removed);
    const QByteArray entry = QFile::encodeName(path(name));
    // This is the target of the link row, and it must keep its content whatever happens to the
    // link.
    WriteFile(path("elsewhere"), "precious");
    if (kind == "file") {
        WriteFile(path(name), "half a save");
    } else if (kind == "link") {
        QVERIFY(QFile::link(path("elsewhere"), path(name)));
    } else {
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    }
    if (theirs) {
        const auto nobody = Nobody();
        if (::geteuid() != 0 || !nobody) {
            QSKIP("needs root and the user nobody to give a file away");
        }
        // Changes the owner of the entry itself; the plain call would follow a link to its target.
        QCOMPARE(::lchown(entry.constData(), nobody->uid, nobody->gid), 0);
    }
    // 120 minutes give 7200 seconds, beyond the hour of 3600, and 30 minutes give 1800, within it.
    const std::time_t then = std::time(nullptr) - minutes * 60;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    // The time is set after the content, since writing would renew it. The flag ages the link
    // itself and not the file it points to, so the link row fails to qualify by its kind and not
    // by its age.
    QCOMPARE(::utimensat(AT_FDCWD, entry.constData(), times, AT_SYMLINK_NOFOLLOW), 0);

    // The save is of a different file in the same folder, which is enough to start the clean-up.
    settings::SaveSettingsFile(path("bike.can").toStdString(), Patterned(8));
    // `exists` follows links, so the second test covers a link whose target cannot be found.
    QCOMPARE(QFileInfo::exists(path(name)) || QFileInfo(path(name)).isSymLink(), !removed);
    QCOMPARE(ReadFile(path("elsewhere")), QByteArray("precious"));
    QCOMPARE(ReadFile(path("bike.can")), Bytes(Patterned(8)));
}

// A save (the window's Save to file) waits while another program holds the file's lock for a
// change of its own.
void TestSettingsFile::saveWaitsForTheLock() {
    WriteFile(path("bike.can"), Bytes(Patterned(1)));
    // Reading access is enough for an exclusive flock. The close-on-exec flag keeps the tool from
    // inheriting this descriptor, which would hold the lock even after it is closed here.
    const int held = ::open(path("bike.can").toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    QProcess run;
    run.start(SETTINGS_FILE_TOOL, {"save", path("bike.can"), "8"});
    // After 700 milliseconds the tool must still be running, and the file must still hold the old
    // content: it waits and neither fails nor writes.
    QVERIFY(!run.waitForFinished(700));
    QCOMPARE(ReadFile(path("bike.can")), Bytes(Patterned(1)));
    ::close(held);
    // Closing the only descriptor released the lock, so the waiting save can now go through.
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(ReadFile(path("bike.can")), Bytes(Patterned(8)));
}

// No application object is created. The tests that start the tool use blocking waits, which need
// no event loop.
QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
