#include "settings/listing.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A file of an archive: its name and the time it is listed under.
struct Copy {
    QString name;
    QString time;
};

} // namespace

class TestListing : public QObject {
    Q_OBJECT

  private slots:
    // A folder in the order of its entries, which is not that of the listing: automatic copies
    // within a few minutes (many of the same minute or second, told apart by a suffix), and
    // other names, which take the time of their last change, some of them equal to a copy's.
    void foldersAreListedNewestFirst() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QRandomGenerator random(20261216);
        std::vector<Copy> copies;
        for (int i = 0; i < 300; ++i) {
            const int minute = random.bounded(3);
            const int second = random.bounded(4) * 15;
            const QString time = QStringLiteral("2026-12-16 09:%1:%2")
                                     .arg(minute, 2, 10, QLatin1Char('0'))
                                     .arg(second, 2, 10, QLatin1Char('0'));
            QString name = i % 5 == 0 ? QStringLiteral("bike%1.can").arg(i)
                                      : QStringLiteral("Temp20261216 09%1%2.can")
                                            .arg(minute, 2, 10, QLatin1Char('0'))
                                            .arg(second, 2, 10, QLatin1Char('0'));
            if (QFile::exists(folder.filePath(name))) {
                name.insert(name.size() - 4, QStringLiteral("-%1").arg(i));
            }
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(QByteArray(465, '\0')), 465);
            QVERIFY(file.flush()); // before the time is set, not at close
            QVERIFY(
                file.setFileTime(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                 QFileDevice::FileModificationTime));
            copies.push_back({name, time});
        }
        std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
            return a.time != b.time ? a.time > b.time : a.name < b.name;
        });

        const settings::FoundFiles found =
            settings::FindSettingsFiles({QFile::encodeName(folder.path()).toStdString()});
        QVERIFY(found.errors.empty());
        QCOMPARE(found.files.size(), copies.size());
        for (std::size_t i = 0; i < copies.size(); ++i) {
            QCOMPARE(QString::fromStdString(found.files[i].path), folder.filePath(copies[i].name));
            QCOMPARE(QString::fromStdString(found.files[i].time), copies[i].time);
        }
    }
};

QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
