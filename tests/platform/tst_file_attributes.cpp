/*
 * Checks the read-only and hidden marks of files on Linux. Hidden is kept as bit 0x2 of a
 * hexadecimal text in the extended attribute user.DOSATTRIB, while read-only follows from the
 * permission bits. Two helpers read and write the attribute directly, so MarkHidden and IsHidden
 * are measured against the stored text and not just against each other. The tests share one
 * temporary folder, made in initTestCase, which also skips the run if the file system takes no
 * such attribute.
 */
#include "platform/file_attributes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

using namespace platform;

namespace {

QByteArray DosAttrib(const QString& path) {
    char buf[64];
    const ssize_t n =
        ::getxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", buf, sizeof buf);
    // The length comes from getxattr because the stored value has no terminating zero. The marker
    // text keeps a failed read apart from an attribute that is present but empty.
    return n < 0 ? QByteArray("<none>") : QByteArray(buf, n);
}

bool SetDosAttrib(const QString& path, const QByteArray& value) {
    return ::setxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", value.constData(),
                      value.size(), 0) == 0;
}

} // namespace

class TestFileAttributes : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;

    // Returns an empty path on failure for the caller to check, since QVERIFY cannot be used in a
    // function that returns a value. The permissions are set last, so a mode without write access
    // does not stop the content from being written.
    QString makeFile(const char* name, QFile::Permissions perms) {
        const QString path = m_dir->filePath(QLatin1String(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("[Uart]\r\nPort=3\r\n") < 0) {
            return {};
        }
        f.close();
        return QFile::setPermissions(path, perms) ? path : QString();
    }

  private slots:
    void initTestCase() {
        // Placed beside the test binary: a tmpfs /tmp may not take user attributes.
        m_dir = new QTemporaryDir(QCoreApplication::applicationDirPath() + "/attr-XXXXXX");
        QVERIFY(m_dir->isValid());
        const QString probe = makeFile("probe", QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!probe.isEmpty());
        // A trial write decides whether the tests can run at all: a skip in initTestCase skips the
        // test functions too.
        if (!SetDosAttrib(probe, "0x0")) {
            QSKIP(qPrintable(QStringLiteral("file system refuses user extended attributes: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        }
    }
    void cleanupTestCase() { delete m_dir; }

    void isReadOnly_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("expected");
        QTest::newRow("rw-r--r--") << 0x6444 << false;
        // The value holds one hex digit each for owner, user, group and other, with 4 for read and
        // 2 for write. A file counts as read-only when no write bit is left: 0x4444 does, while
        // 0x4446 does not, because others may still write.
        QTest::newRow("r--r--r--") << 0x4444 << true;
        QTest::newRow("-w-------") << 0x2200 << false;
        QTest::newRow("r--r--rw-") << 0x4446 << false;
    }
    void isReadOnly() {
        QFETCH(int, mode);
        QFETCH(bool, expected);
        const QString path = makeFile("mode", QFile::Permissions(mode));
        QVERIFY(!path.isEmpty());
        QCOMPARE(IsReadOnly(path), expected);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }

    void missingFile() {
        const QString path = m_dir->filePath("missing.ini");
        // Marking a missing file must neither create it nor raise an error, and both queries then
        // answer false.
        MarkHidden(path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!IsHidden(path));
        QVERIFY(!IsReadOnly(path));
    }

    void markHidden_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("plain") << QByteArray() << false << QByteArray("0x2");
        QTest::newRow("read-only") << QByteArray() << true << QByteArray("0x2");
        // The hidden bit is added to the number already there: 0x21 | 0x2 = 0x23.
        QTest::newRow("other bits kept") << QByteArray("0x21") << false << QByteArray("0x23");
        // Linux wants write permission on the file for setting a user attribute. The read-only
        // rows therefore show that the mark still gets through and that the mode afterwards is
        // what it was.
        QTest::newRow("read-only, other bits kept")
            << QByteArray("0x20") << true << QByteArray("0x22");
        // 0x0022 already contains bit 0x2, so the text stays as it is and is not shortened to
        // 0x22.
        QTest::newRow("already hidden") << QByteArray("0x0022") << false << QByteArray("0x0022");
        QTest::newRow("already hidden, read-only")
            << QByteArray("0x2") << true << QByteArray("0x2");
    }
    void markHidden() {
        QFETCH(QByteArray, before);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, after);
        const QFile::Permissions perms =
            readOnly ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        // The file starts out writable so that the earlier attribute can be stored. The mode under
        // test is applied after that.
        const QString path = makeFile("eBikeSet.ini", QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!path.isEmpty());
        if (!before.isEmpty()) {
            QVERIFY(SetDosAttrib(path, before));
        }
        QVERIFY(QFile::setPermissions(path, perms));
        // Before the call the file is hidden just in the rows whose attribute has the bit already,
        // which are those where before is set and equals after.
        QCOMPARE(IsHidden(path), !before.isEmpty() && after == before);

        MarkHidden(path);

        QCOMPARE(DosAttrib(path), after);
        QVERIFY(IsHidden(path));
        // Owner, group and other bits as they were (the User bits only echo the owner's).
        QCOMPARE(QFile::permissions(path) & QFile::Permissions(0x7077), perms);
        QCOMPARE(IsReadOnly(path), readOnly);

        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
};

QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_file_attributes.moc"
