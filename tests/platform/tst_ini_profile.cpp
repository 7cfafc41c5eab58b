/*
 * Checks reading and writing of INI files by section and key, in the manner of the Windows profile
 * functions. Tests write exact bytes to one file, call the functions under test and compare the
 * value or the whole file, so line endings, comments and spacing count as well. Reading answers
 * with a default when there is nothing usable, while a write that cannot be done throws
 * IniWriteError with the full path. init removes the file before each test function and data row,
 * so the cases do not depend on each other.
 */
#include "platform/ini_profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace platform;

class TestIniProfile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    void writeFile(const QByteArray& content) {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray readFile() {
        QFile f(m_path);
        // The marker text tells a file that cannot be opened from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

  private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.ini"));
        QFile::remove(m_path);
    }

    void readInt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("expected");
        // The default passed by the test is 99, so a row expecting 99 is one where the value must
        // be turned down or not found.
        QTest::newRow("decimal") << QByteArray("[Uart]\r\nPort=12\r\n") << 12;
        QTest::newRow("hex") << QByteArray("[Uart]\r\nPort=0x1A\r\n") << 26;
        QTest::newRow("hex upper X") << QByteArray("[Uart]\r\nPort=0X1a\r\n") << 26;
        // Hex values may use all 32 bits and are taken as the bit pattern of an int, so 0xFFFFFFFF
        // gives -1.
        QTest::newRow("hex all bits") << QByteArray("[Uart]\nPort=0xFFFFFFFF\n") << -1;
        QTest::newRow("bare 0x") << QByteArray("[Uart]\nPort=0x\n") << 99;
        QTest::newRow("letters") << QByteArray("[Uart]\r\nPort=abc\r\n") << 99;
        // The whole value has to be a number: 12a gives the default, not the 12 it begins with.
        QTest::newRow("trailing garbage") << QByteArray("[Uart]\r\nPort=12a\r\n") << 99;
        QTest::newRow("hex garbage") << QByteArray("[Uart]\r\nPort=0x1G\r\n") << 99;
        QTest::newRow("empty value") << QByteArray("[Uart]\r\nPort=\r\n") << 99;
        QTest::newRow("missing key") << QByteArray("[Uart]\r\nBaud=3\r\n") << 99;
        QTest::newRow("missing section") << QByteArray("[Other]\r\nPort=3\r\n") << 99;
        QTest::newRow("negative") << QByteArray("[Uart]\r\nPort=-3\r\n") << -3;
        // Decimal values must fit an int. 2147483648 is one more than the largest, so the default
        // is returned instead of a wrapped negative number.
        QTest::newRow("too big") << QByteArray("[Uart]\r\nPort=2147483648\r\n") << 99;
        QTest::newRow("case-insensitive names") << QByteArray("[uART]\r\npORT=5\r\n") << 5;
        // Blanks are ignored around the section line, inside its brackets and on both sides of the
        // key and the value.
        QTest::newRow("blanks trimmed") << QByteArray("  [ Uart ]  \n  Port  =  7  \n") << 7;
        QTest::newRow("key of a later section ignored")
            << QByteArray("[Uart]\nBaud=1\n[Other]\nPort=4\n") << 99;
        QTest::newRow("first key wins") << QByteArray("[Uart]\nPort=8\nPort=9\n") << 8;
        QTest::newRow("no line ending") << QByteArray("[Uart]\nPort=6") << 6;
    }
    void readInt() {
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        writeFile(content);
        QCOMPARE(ReadProfileInt(m_path, "Uart", "Port", 99), expected);
    }

    void readMissingFile() {
        QCOMPARE(ReadProfileString(m_path, "Uart", "Port"), QString());
        QCOMPARE(ReadProfileInt(m_path, "Uart", "Port", 1), 1);
        QVERIFY(ReadProfileSection(m_path, "Uart").isEmpty());
    }

    void readStringAndSection() {
        writeFile("; comment\n[Ports]\nCOM1 = /dev/pts/7 \n\ncom2=/dev/x\n[Uart]\nPort=1\n");
        QCOMPARE(ReadProfileString(m_path, "ports", "com1"), QStringLiteral("/dev/pts/7"));
        const auto entries = ReadProfileSection(m_path, "PORTS");
        // The comment and the blank line are not entries. The names keep the file's spelling and
        // order, although the section itself was found under another case.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0], std::make_pair(QStringLiteral("COM1"), QStringLiteral("/dev/pts/7")));
        QCOMPARE(entries[1], std::make_pair(QStringLiteral("com2"), QStringLiteral("/dev/x")));
    }

    void write_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The text up to and including the equals sign stays, and so does the line ending; what
        // lies between is replaced. Thus "  port = 3 " becomes "  port =7", and the Port of the
        // section [Last] is left alone.
        QTest::newRow("replace in place keeps other lines")
            << QByteArray("; my ports\r\n[Ports]\r\nCOM1=/dev/pts/3\r\n\r\n[uart]\r\n"
                          "Baud = 9600\r\n  port = 3 \r\n; end\r\n[Last]\r\nPort=9\r\n")
            << QByteArray("; my ports\r\n[Ports]\r\nCOM1=/dev/pts/3\r\n\r\n[uart]\r\n"
                          "Baud = 9600\r\n  port =7\r\n; end\r\n[Last]\r\nPort=9\r\n");
        // The new key goes directly after Baud=1, so the blank line still separates the two
        // sections.
        QTest::newRow("key added after the section's last line")
            << QByteArray("[Uart]\nBaud=1\n\n[Other]\nPort=2\n")
            << QByteArray("[Uart]\nBaud=1\nPort=7\n\n[Other]\nPort=2\n");
        // The last line has to be ended first, or the new key would become part of Baud's value.
        // The added endings follow the file's own LF style.
        QTest::newRow("key added to an unterminated last line")
            << QByteArray("[Uart]\nBaud=1") << QByteArray("[Uart]\nBaud=1\nPort=7\n");
        QTest::newRow("section appended") << QByteArray("[Other]\r\nx=1\r\n")
                                          << QByteArray("[Other]\r\nx=1\r\n[Uart]\r\nPort=7\r\n");
        // With no line to copy the style from, CR LF is used.
        QTest::newRow("empty file") << QByteArray() << QByteArray("[Uart]\r\nPort=7\r\n");
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeFile(before);
        WriteProfileString(m_path, "Uart", "Port", "7");
        // The byte comparison guards the rest of the file, and reading the value back shows that
        // the reader and the writer agree.
        QCOMPARE(readFile(), after);
        QCOMPARE(ReadProfileInt(m_path, "Uart", "Port", 0), 7);
    }

    void writeCreatesFile() {
        WriteProfileString(m_path, "Uart", "Port", "7");
        QCOMPARE(readFile(), QByteArray("[Uart]\r\nPort=7\r\n"));
    }

    void writeRefused_data() {
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("read-only file") << true;
        QTest::newRow("missing folder") << false;
    }
    void writeRefused() {
        QFETCH(bool, readOnlyFile);
        QString path = m_dir.filePath(QStringLiteral("no-such-folder/test.ini"));
        QByteArray before;
        if (readOnlyFile) {
            path = m_path;
            before = "[Uart]\r\nPort=3\r\n";
            // The content has to go in before the file is made read-only.
            writeFile(before);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        }
        // The message is expected to name the absolute path with native separators, so the user
        // can see which file was meant.
        const QString expected = QStringLiteral("Unable to write to ") +
                                 QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        try {
            WriteProfileString(path, "Uart", "Port", "7");
            QFAIL("no IniWriteError");
        } catch (const IniWriteError& e) {
            QCOMPARE(QString::fromStdString(e.what()), expected);
        }
        // A refused write must leave no trace: the old content is unchanged, or, where the folder
        // is missing, no file has appeared.
        if (readOnlyFile) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(readFile(), before);
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }

    // Whatever stands at the file's place, reading gives the defaults at once and writing fails.
    void noRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("endless device") << "device";
        QTest::newRow("FIFO without a writer") << "fifo";
        QTest::newRow("file over 1 MiB") << "huge";
        QTest::newRow("folder") << "folder";
    }
    void noRegularFile() {
        QFETCH(QString, kind);
        // The device never reports an end, so a reader that waits for one would hang here.
        if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", m_path));
        } else if (kind == "fifo") {
            // Opening a FIFO for reading normally blocks until a writer comes, and this one has
            // none.
            QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
        } else if (kind == "huge") {
            // The entry is valid and stands first, but the 16 bytes before the 1048576 semicolons
            // take the file over 1 MiB. Reading must give the default 1 and not the 5 in the file.
            writeFile("[Uart]\r\nPort=5\r\n" + QByteArray(1 << 20, ';'));
        } else {
            QVERIFY(QDir().mkdir(m_path));
        }
        QCOMPARE(ReadProfileInt(m_path, "Uart", "Port", 1), 1);
        QVERIFY(ReadProfileSection(m_path, "Uart").isEmpty());
        QVERIFY_THROWS_EXCEPTION(IniWriteError, WriteProfileString(m_path, "Uart", "Port", "7"));
        // A folder needs rmdir, because the QFile::remove in init would leave it in the way of the
        // next test. For the device, remove deletes the link and not its target.
        QFileInfo(m_path).isDir() ? QDir().rmdir(m_path) : QFile::remove(m_path);
    }

    void writeRelativePathReportsFullPath() {
        // The current folder belongs to the whole process. It is restored on both paths before the
        // checking macro, since a failed check returns at once and later tests would run in the
        // wrong folder.
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        try {
            WriteProfileString("missing/x.ini", "Uart", "Port", "1");
            QDir::setCurrent(old);
            QFAIL("no IniWriteError");
        } catch (const IniWriteError& e) {
            QDir::setCurrent(old);
            QCOMPARE(
                QString::fromStdString(e.what()),
                "Unable to write to " +
                    QDir::toNativeSeparators(QDir(m_dir.path()).absoluteFilePath("missing/x.ini")));
        }
    }
};

QTEST_GUILESS_MAIN(TestIniProfile)
#include "tst_ini_profile.moc"
