// The texts this program adds, in both languages: the switch installs the compiled translations
// at once, plurals read right in English, and an open dialog follows a switch.
#include "platform/port_open_failure.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "ui/backups_dialog.h"
#include "ui/differences_dialog.h"
#include "ui/language.h"
#include "ui/settings_guide.h"
#include "ui/write_report.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <optional>

using namespace ui;

namespace {

// An image whose startup angle differs from the blank one's.
settings::ImageDifference OneDifference() {
    settings::SettingsImage changed;
    settings::Set(changed, settings::startupAngle, 130);
    return settings::CompareImages(settings::SettingsImage{}, changed);
}

QString Summary(const QWidget& dialog) {
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.last()->text();
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

    std::optional<Translations> m_translations;

  private slots:
    void init() { m_translations.emplace(); }
    void cleanup() { m_translations.reset(); }

    void addedTexts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("backupsTitle");
        QTest::addColumn<QString>("backupsSummary"); // %1 the folder
        QTest::addColumn<QString>("missingDevice");
        QTest::addColumn<QString>("qtButtons"); // Qt's own, of the Backups dialog
        QTest::newRow("English, one copy") << 0 << 1 << "Backups"
                                           << "1 copy in %1"
                                           << "There is no device /dev/ebikeset-none."
                                           << "Open|Close";
        QTest::newRow("English, two copies") << 0 << 2 << "Backups"
                                             << "2 copies in %1"
                                             << "There is no device /dev/ebikeset-none."
                                             << "Open|Close";
        QTest::newRow("Chinese, one copy") << 1 << 1 << "备份"
                                           << "%1 中有 1 个备份"
                                           << "设备 /dev/ebikeset-none 不存在。"
                                           << "打开|关闭";
        QTest::newRow("Chinese, two copies") << 1 << 2 << "备份"
                                             << "%1 中有 2 个备份"
                                             << "设备 /dev/ebikeset-none 不存在。"
                                             << "打开|关闭";
    }
    void addedTexts() {
        QFETCH(int, language);
        QFETCH(int, copies);
        QFETCH(QString, backupsTitle);
        QFETCH(QString, backupsSummary);
        QFETCH(QString, missingDevice);
        QFETCH(QString, qtButtons);
        m_translations->apply(language);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int i = 0; i < copies; ++i) {
            settings::SaveSettingsFile(
                dir.filePath(QStringLiteral("Temp2026120%1 100000.can").arg(i + 1)).toStdString(),
                settings::SettingsImage{});
        }
        BackupsDialog backups(dir.path());
        QCOMPARE(backups.windowTitle(), backupsTitle);
        QTRY_VERIFY(!backups.loading());
        QCOMPARE(Summary(backups), backupsSummary.arg(dir.path()));
        const QDialogButtonBox* buttons = backups.findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        QStringList standard;
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->standardButton(button) != QDialogButtonBox::NoButton) {
                standard << button->text().remove(QLatin1Char('&'));
            }
        }
        QCOMPARE(standard.join(QLatin1Char('|')), qtButtons);

        QCOMPARE(platform::ExplainPortOpenFailure(QStringLiteral("/dev/ebikeset-none"),
                                                  QSerialPort::DeviceNotFoundError, {}, {})
                     .reason,
                 missingDevice);
    }

    // An open Compare dialog follows the switch both ways; one difference reads in the singular.
    void openDialogFollowsSwitch() {
        DifferencesDialog dialog(OneDifference(), QStringLiteral("window"),
                                 QStringLiteral("b.can"));
        auto* summary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
        QVERIFY(summary != nullptr);
        QCOMPARE(summary->text(), QStringLiteral("1 setting differs."));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Compare with file"));

        m_translations->apply(1);
        QCOMPARE(summary->text(), QString::fromUtf8("1 项设置不同。"));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("与文件比较"));
        QCOMPARE(dialog.table->horizontalHeaderItem(0)->text(), QString::fromUtf8("设置"));

        m_translations->apply(0);
        QCOMPARE(summary->text(), QStringLiteral("1 setting differs."));
        QCOMPARE(dialog.table->horizontalHeaderItem(0)->text(), QStringLiteral("Setting"));
    }

    // The translation file gives each switchable caption exactly the table's Chinese, so a
    // setting named in a report reads as its label does.
    void captionsAgreeWithTheTable() {
        for (const Caption& caption : CaptionTable()) {
            m_translations->apply(1);
            QCOMPARE(CaptionText(caption.english), QString::fromUtf8(caption.chinese));
            m_translations->apply(0);
            QCOMPARE(CaptionText(caption.english), QString::fromUtf8(caption.english));
        }
    }

    // The caption table and the field rows name each setting alike: a row whose label is in the
    // table has the table's English as its caption, and a range written into a caption
    // ("(60-180 Degree)", "(1-8)") is the row's range.
    void captionsAgreeWithTheFieldRows() {
        const QRegularExpression range(QStringLiteral("\\((\\d+)-(\\d+)\\b"));
        int tied = 0;
        for (const settings::Field& field : settings::NumericFields) {
            const QString caption = QString::fromLatin1(field.caption);
            const auto entry =
                std::find_if(CaptionTable().begin(), CaptionTable().end(), [&](const Caption& c) {
                    return QLatin1String(c.widget) == QLatin1String(field.label);
                });
            if (entry != CaptionTable().end()) {
                QCOMPARE(caption, QString::fromUtf8(entry->english));
                ++tied;
            }
            const QRegularExpressionMatch written = range.match(caption);
            if (written.hasMatch()) {
                QCOMPARE(written.captured(1).toLongLong(), qint64(field.range.minimum));
                QCOMPARE(written.captured(2).toLongLong(), qint64(field.range.maximum));
                // The Chinese caption keeps the same range.
                if (entry != CaptionTable().end()) {
                    QVERIFY(QString::fromUtf8(entry->chinese).contains(written.captured(0)));
                }
            }
        }
        QVERIFY(tied >= 8); // the switchable captions of the settings
    }

    // The settings guide in the window's language, following the switch while open.
    void guideFollowsSwitch() {
        SettingsGuideDialog guide;
        auto* text = guide.findChild<QTextBrowser*>();
        QVERIFY(text != nullptr);
        QVERIFY(text->toPlainText().contains(
            "Speed limit of each assist level, as a share of the speed limit"));
        m_translations->apply(1);
        QCOMPARE(guide.windowTitle(), QString::fromUtf8("设置指南"));
        const QString chinese = text->toPlainText();
        QVERIFY2(chinese.contains(QString::fromUtf8("速度分档(%)")) &&
                     chinese.contains(QString::fromUtf8("各助力档的限速，占限速的百分比")),
                 qPrintable(chinese));
        QVERIFY(!chinese.contains("Speed limit of each assist level"));
    }

    // A write is told as far as it went: "committed" only once the controller confirmed it.
    void writeOutcomeSaysWhatHappened_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("warning");
        QTest::newRow("commit not confirmed")
            << false << false
            << "4 blocks and the commit sent at 10:00:00; the controller did not confirm it: busy"
            << "The commit was sent; the controller did not confirm it, so whether it took the "
               "settings is not known: busy";
        QTest::newRow("confirmed, no read-back")
            << true << false << "4 blocks written and committed at 10:00:00, not verified: busy"
            << "The controller confirmed the commit, but the read-back did not come, so whether "
               "it took the settings is not known: busy";
        QTest::newRow("commit not confirmed, Chinese")
            << false << true
            << QString::fromUtf8("4 个数据块和提交命令已在 10:00:00 发送；控制器未确认：busy")
            << QString::fromUtf8("已发送提交命令，但控制器未确认，因此不知道它是否已采用这些设置"
                                 "：busy");
    }
    void writeOutcomeSaysWhatHappened() {
        QFETCH(bool, confirmed);
        QFETCH(bool, chinese);
        QFETCH(QString, status);
        QFETCH(QString, warning);
        proto::WriteOutcome outcome;
        outcome.sent.fill(true);
        outcome.commitSent = true;
        outcome.confirmed = confirmed;
        outcome.check = proto::WriteOutcome::Check::NotDone;
        outcome.failure = "busy";
        m_translations->apply(chinese ? 1 : 0);
        QCOMPARE(WriteOutcomeStatus(outcome, QTime(10, 0)), status);
        QCOMPARE(WriteOutcomeWarning(outcome, settings::SettingsImage{}), warning);
    }

    // Once the translations are gone (the command-line tool never has them), texts are English.
    void withoutTranslationsEnglish() {
        proto::WriteOutcome outcome;
        outcome.sent.fill(true);
        outcome.commitSent = true;
        m_translations->apply(1);
        QCOMPARE(WriteOutcomeStatus(outcome, QTime(10, 0)),
                 QString::fromUtf8("4 个数据块已在 10:00:00 写入并提交"));
        m_translations.reset();
        QCOMPARE(WriteOutcomeStatus(outcome, QTime(10, 0)),
                 QStringLiteral("4 blocks written and committed at 10:00:00"));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
