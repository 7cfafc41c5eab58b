#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using settings::SettingsFileError;
using settings::SettingsImage;

namespace {

SettingsImage Patterned(std::uint8_t seed) {
    SettingsImage image;
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        image.bytes[i] = std::uint8_t(seed + i * 31);
    }
    return image;
}

QByteArray Bytes(const SettingsImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.bytes.data()), int(image.bytes.size()));
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs f, expecting a SettingsFileError with the given cause; returns its message.
template <class F> QString ExpectFailure(F&& f, int cause) {
    try {
        f();
    } catch (const SettingsFileError& e) {
        if (e.cause() != cause) {
            return QStringLiteral("cause %1 instead of %2: %3")
                .arg(e.cause())
                .arg(cause)
                .arg(e.what());
        }
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("no failure");
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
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

  private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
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
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers
}

void TestSettingsFile::loadsFirst465BytesOfLongerFile() {
    WriteFile(path("long.can"), Bytes(Patterned(3)) + QByteArray(100, '\xEE'));
    SettingsImage image;
    settings::LoadSettingsFile(path("long.can").toStdString(), image);
    QCOMPARE(Bytes(image), Bytes(Patterned(3)));
}

void TestSettingsFile::refusesShortFile_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("one byte short") << 464;
}

void TestSettingsFile::refusesShortFile() {
    QFETCH(int, size);
    WriteFile(path("short.can"), QByteArray(size, '\x42'));
    SettingsImage image = Patterned(1);
    QCOMPARE(
        ExpectFailure([&] { settings::LoadSettingsFile(path("short.can").toStdString(), image); },
                      SettingsFileError::ReadBeyondEnd),
        QStringLiteral("Read beyond end of file"));
    QVERIFY(image == Patterned(1));
}

void TestSettingsFile::reportsMissingFileAndFolder() {
    SettingsImage image = Patterned(1);
    const std::string missingFile = path("none.can").toStdString();
    const std::string missingFolder = path("nofolder/x.can").toStdString();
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
    none.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
    SettingsImage image;
    const QString message =
        ExpectFailure([&] { settings::LoadSettingsFile(path("x.can").toStdString(), image); },
                      SettingsFileError::TooManyOpenFiles);
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(message, QStringLiteral("Too many open files"));
}

void TestSettingsFile::fullDiskIsReported() {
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
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        settings::SaveSettingsFile(path("keep.can").toStdString(), Patterned(6));
        message = "no failure";
    } catch (const SettingsFileError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(message, QStringLiteral("I/O error %1").arg(EFBIG));
    QCOMPARE(ReadFile(path("keep.can")), old);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.can"});
}

void TestSettingsFile::messages_data() {
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("100") << 100 << "Read beyond end of file";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("other") << 21 << "I/O error 21";
}

void TestSettingsFile::messages() {
    QFETCH(int, cause);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(SettingsFileError(cause).what()), text);
}

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
