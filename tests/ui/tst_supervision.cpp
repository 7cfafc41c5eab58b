// The supervision tick, device loss and the language switch, driven without a device.
#include "link/frame.h"
#include "platform/ini_profile.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "ui/backups_dialog.h"
#include "ui/differences_dialog.h"
#include "ui/main_window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

using Kind = ScriptedPrompts::Kind;

using testsupport::Find;

namespace {
const QColor kSilver(192, 192, 192);
const QColor kLime(0, 255, 0);
} // namespace

class TestSupervision : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TForm1> form;

    void makeWindow() {
        form.reset();
        state = std::make_unique<AppState>();
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TForm1>(*state, *prompts, dir->path());
        form->Timer1().stop(); // ticks come from the test
    }
    void link(int linked, int online, int busy0 = 0, int busy1 = 0) {
        form->Protocol().status().debuggerLinked = std::uint8_t(linked);
        form->Protocol().status().controllerOnline = std::uint8_t(online);
        form->Protocol().status().busyFlag0 = std::uint8_t(busy0);
        form->Protocol().status().busyFlag1 = std::uint8_t(busy1);
    }
    QStringList backups() const {
        return QDir(dir->filePath("Temp")).entryList({"*.can"}, QDir::Files);
    }
    QString languageFile() const { return dir->filePath("language.ini"); }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        makeWindow();
    }
    void cleanup() { form.reset(); }

    void readCompletion_data() {
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("alreadyRead");
        QTest::addColumn<int>("counterAfter");
        QTest::addColumn<bool>("saved");
        QTest::newRow("nine") << 9 << false << 0 << true;
        QTest::newRow("eight") << 8 << false << 8 << false;
        QTest::newRow("ten: passed 9 between ticks") << 10 << false << 10 << false;
        QTest::newRow("nine, already read") << 9 << true << 0 << false;
    }
    void readCompletion() {
        QFETCH(int, counter);
        QFETCH(bool, alreadyRead);
        QFETCH(int, counterAfter);
        QFETCH(bool, saved);
        link(1, 1);
        form->Protocol().setReadCounter(counter);
        state->settingsRead = alreadyRead;
        form->Protocol().image().bytes.fill(0x4C);
        form->Timer1Timer();
        QCOMPARE(form->Protocol().readCounter(), counterAfter);
        QCOMPARE(backups().size(), saved ? 1 : 0);
        QCOMPARE(prompts->calls.size(), saved ? 1 : 0);
        QCOMPARE(state->settingsRead, saved || alreadyRead);
        if (saved) {
            QFile file(dir->filePath("Temp/" + backups().first()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray(465, '\x4C'));
        }
    }

    void indicatorsAndButtons_data() {
        QTest::addColumn<QList<int>>("status"); // linked, online, busy0, busy1
        QTest::addColumn<QColor>("link");
        QTest::addColumn<QColor>("controller");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("stillRead");
        QTest::newRow("complete") << QList<int>{1, 1, 0, 0} << kLime << kLime << true << true;
        QTest::newRow("controller off line")
            << QList<int>{1, 0, 0, 0} << kLime << kSilver << false << false;
        QTest::newRow("not linked") << QList<int>{0, 1, 0, 0} << kSilver << kLime << false << false;
        QTest::newRow("busy reading") << QList<int>{1, 1, 1, 0} << kLime << kLime << false << true;
        QTest::newRow("busy writing") << QList<int>{1, 1, 0, 1} << kLime << kLime << false << true;
    }
    void indicatorsAndButtons() {
        QFETCH(QList<int>, status);
        QFETCH(QColor, link);
        QFETCH(QColor, controller);
        QFETCH(bool, enabled);
        QFETCH(bool, stillRead);
        this->link(status[0], status[1], status[2], status[3]);
        state->settingsRead = true;
        form->Timer1Timer();
        QCOMPARE(Find<TShape>(form, "Shape1")->brushColor(), link);
        QCOMPARE(Find<TShape>(form, "Shape2")->brushColor(), controller);
        QCOMPARE(Find<QToolButton>(form, "Btn_Read")->isEnabled(), enabled);
        QCOMPARE(Find<QToolButton>(form, "Btn_Save")->isEnabled(), enabled);
        QVERIFY(Find<QToolButton>(form, "Btn_Open")->isEnabled()); // never the tick's business
        QCOMPARE(state->settingsRead, stillRead);
    }

    void activityBlinks() {
        link(1, 1, 1, 0);
        form->Timer1Timer();
        QCOMPARE(Find<TShape>(form, "Shape3")->brushColor(), kLime);
        const bool hidden = Find<TShape>(form, "Shape3")->isHidden();
        form->Timer1Timer();
        QCOMPARE(Find<TShape>(form, "Shape3")->isHidden(), !hidden);
        form->Timer1Timer();
        QCOMPARE(Find<TShape>(form, "Shape3")->isHidden(), hidden);
        link(1, 1, 0, 0);
        form->Timer1Timer();
        QCOMPARE(Find<TShape>(form, "Shape3")->brushColor(), kSilver);
        QVERIFY(!Find<TShape>(form, "Shape3")->isHidden());
    }

    // The automatic copy cannot be written: the error box, no notice, nothing marked as read.
    void failedAutomaticCopy() {
        QFile blocker(dir->filePath("Temp"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        link(1, 1);
        form->Protocol().setReadCounter(9);
        form->Timer1().start(10);
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->calls.isEmpty(), 5000);
        form->Timer1().stop();
        QCOMPARE(prompts->calls.first().kind, Kind::Error);
        // The path that failed is named.
        const QString text = prompts->calls.first().text;
        QVERIFY2(text.startsWith("Invalid filename: " + dir->filePath("Temp/Temp")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(".can."), qPrintable(text));
        QCOMPARE(form->Protocol().readCounter(), 0);
        QVERIFY(!state->settingsRead);
        QCOMPARE(prompts->calls.size(), 1); // not retried for that read
    }

    // Links planted at the coming names are neither followed nor replaced: the copy gets a name
    // of its own and the file they point at stays as it was.
    void automaticCopyKeepsPlantedEntries() {
        const QString victim = dir->filePath("victim.can");
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QVERIFY(QDir(dir->path()).mkdir("Temp"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 5; ++s) {
            const QString name = "Temp/Temp" + now.addSecs(s).toString("yyyyMMdd hhmmss") + ".can";
            QVERIFY(QFile::link(victim, dir->filePath(name)));
        }
        link(1, 1);
        form->Protocol().setReadCounter(9);
        form->Protocol().image().bytes.fill(0x4C);
        form->Timer1Timer();
        QCOMPARE(prompts->calls.size(), 1);
        QCOMPARE(prompts->calls.first().kind, Kind::Information);
        QFile again(victim);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("precious"));
        const QStringList copies = QDir(dir->filePath("Temp")).entryList({"*-2.can"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(dir->filePath("Temp/" + copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray(465, 0x4C));
        QVERIFY(prompts->calls.first().text.endsWith(copies.first()));
        QVERIFY(state->settingsRead);
    }

    // Save to file unlocks Write All only when the four blocks it sends hold the controller's
    // or a file's bytes: a blank or partly received image would wipe the controller.
    void saveUnlocksWriteAllOnlyWithReceivedBlocks_data() {
        QTest::addColumn<QList<int>>("received"); // objects whose responses arrived
        QTest::addColumn<bool>("loadFile");
        QTest::addColumn<bool>("unlocked");
        const auto allBut = [](int missed) {
            QList<int> objects{0x6000, 0x6001, 0x6002, 0x6003, 0x3203, 0x62D9, 0x6010, 0x6011};
            objects.removeOne(missed);
            return objects;
        };
        QTest::newRow("blank start") << QList<int>{} << false << false;
        QTest::newRow("read that missed the speed and wheel block")
            << allBut(0x3203) << false << false;
        QTest::newRow("read that missed the startup angle") << allBut(0x62D9) << false << false;
        QTest::newRow("read that missed the assist block") << allBut(0x6010) << false << false;
        QTest::newRow("read that missed the system block") << allBut(0x6011) << false << false;
        QTest::newRow("read that missed the serial number") << allBut(0x6003) << false << true;
        QTest::newRow("file loaded") << QList<int>{} << true << true;
    }
    void saveUnlocksWriteAllOnlyWithReceivedBlocks() {
        QFETCH(QList<int>, received);
        QFETCH(bool, loadFile);
        QFETCH(bool, unlocked);
        for (const int object : received) {
            QByteArray frame(10 + 6, '\0');
            const std::uint8_t payload[6] = {1, 2, 3, 4, 5, 6};
            proto::BuildFrame(0x00, std::uint16_t(object), payload, sizeof payload,
                              reinterpret_cast<std::uint8_t*>(frame.data()));
            form->AVS1ReceiveData(frame);
        }
        const QString file = dir->filePath("bike.can");
        if (loadFile) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(465, 0x11));
            out.close();
            prompts->fileNames = {file};
            form->ReadFille1Click();
        }
        prompts->fileNames = {file};
        form->Savetofile1Click();
        QVERIFY(QFile::exists(file));
        QCOMPARE(state->settingsRead, unlocked);
        prompts->calls.clear();
        form->Btn_Save1Click(); // not confirmed: nothing is sent either way
        QCOMPARE(prompts->calls.size(), 1);
        QCOMPARE(prompts->calls.first().kind, unlocked ? Kind::Confirm : Kind::Warning);
    }

    // While the notice of a finished read is open, the tick goes on: a lost link shows at once.
    void ticksGoOnWhileNoticeIsOpen() {
        struct ModalNotice : Prompts {
            std::function<void()> whileOpen;
            void warning(QWidget*, const QString&, const QString&, const QString&) override {}
            void information(QWidget*, const QString&, const QString&) override { whileOpen(); }
            bool confirm(QWidget*, const QString&, const QString&) override { return false; }
            QString saveFileName(QWidget*, const QString&, const QString&) override { return {}; }
            QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
            void errorBox(QWidget*, const QString&) override {}
        } notice;
        form.reset();
        form = std::make_unique<TForm1>(*state, notice, dir->path());
        QColor duringNotice;
        notice.whileOpen = [&] {
            link(0, 1);
            // A modal box runs its own event loop until it is closed.
            QEventLoop loop;
            QTimer::singleShot(400, &loop, &QEventLoop::quit);
            loop.exec();
            duringNotice = Find<TShape>(form, "Shape1")->brushColor();
        };
        link(1, 1);
        form->Timer1Timer();
        QCOMPARE(Find<TShape>(form, "Shape1")->brushColor(), kLime);
        form->Protocol().setReadCounter(9);
        form->Timer1().start(20);
        QTRY_VERIFY_WITH_TIMEOUT(duringNotice.isValid(), 5000);
        QCOMPARE(duringNotice, kSilver);
    }

    // The status bar tells the port, the progress of a read, where its copy went and what a
    // Write All sent, in labels that screen readers read.
    void statusBar() {
        QVERIFY(form->Status().port->text().startsWith("COM1 (/dev/ttyS0): closed"));
        QCOMPARE(form->Status().port->accessibleName(), QStringLiteral("Port"));
        link(1, 1);
        form->Btn_ReadClick();
        QVERIFY(!form->Status().progress->isHidden());
        form->Protocol().setReadCounter(4);
        form->Timer1Timer();
        QCOMPARE(form->Status().progress->text(), QStringLiteral("4 of 9"));
        form->Protocol().setReadCounter(9);
        form->Timer1Timer();
        QVERIFY(form->Status().progress->isHidden());
        QCOMPARE(form->Status().message->text(),
                 "Automatic copy: " + dir->filePath("Temp/" + backups().first()));

        form->Btn_ReadClick(); // read again: no copy, and the bar says so
        form->Protocol().setReadCounter(9);
        form->Timer1Timer();
        QVERIFY(form->Status().message->text().contains("no automatic copy"));

        // The port is closed: the bar says that nothing went out, not that the write was done.
        state->blockFilled.fill(true);
        prompts->confirmAnswers = {true};
        form->Btn_Save1Click();
        QVERIFY2(
            QRegularExpression("^Write All stopped at \\d\\d:\\d\\d:\\d\\d: the port did not take "
                               "speedWheelBlock \\(0x3203\\); nothing was sent; the commit "
                               "was not sent\\.")
                .match(form->Status().message->text())
                .hasMatch(),
            qPrintable(form->Status().message->text()));
        QCOMPARE(prompts->calls.last().kind, Kind::Warning);
    }

    // A field edited since the last load carries a mark and is counted; taking the edit back,
    // or writing, clears it. Before anything is read or loaded nothing is marked.
    void changedFieldsAreMarked() {
        const QColor base = Find<TSpinEdit>(form, "speedlimit")->palette().color(QPalette::Base);
        Find<TSpinEdit>(form, "speedlimit")->setValue(42);
        QCOMPARE(form->Status().changes->text(), QString());

        const QString file = dir->filePath("bike.can");
        settings::SettingsImage image = settings::PrepareWrite(settings::SettingsImage{});
        settings::Set(image, settings::speedLimit, 2500);
        settings::SaveSettingsFile(file.toStdString(), image);
        prompts->fileNames = {file};
        form->ReadFille1Click();
        QCOMPARE(form->Status().changes->text(), QString());
        QCOMPARE(Find<TSpinEdit>(form, "speedlimit")->palette().color(QPalette::Base), base);

        Find<TSpinEdit>(form, "speedlimit")->setValue(30);
        Find<TSpinEdit>(form, "SpinESpinEdit_6011_51")->setValue(50);
        QCOMPARE(form->Status().changes->text(), QStringLiteral("2 fields changed"));
        QVERIFY(Find<TSpinEdit>(form, "speedlimit")->palette().color(QPalette::Base) != base);
        QVERIFY(!Find<TSpinEdit>(form, "speedlimit")->accessibleDescription().isEmpty());
        QVERIFY(Find<TSpinEdit>(form, "SpinESpinEdit_6011_52")->accessibleDescription().isEmpty());

        Find<TSpinEdit>(form, "speedlimit")->setValue(20); // lowered is a change as well
        QCOMPARE(form->Status().changes->text(), QStringLiteral("2 fields changed"));
        QVERIFY(Find<TSpinEdit>(form, "speedlimit")->palette().color(QPalette::Base) != base);

        Find<TSpinEdit>(form, "speedlimit")->setValue(25);
        QCOMPARE(form->Status().changes->text(), QStringLiteral("1 field changed"));
        QCOMPARE(Find<TSpinEdit>(form, "speedlimit")->palette().color(QPalette::Base), base);

        Find<TComboBox>(form, "rimzise_inch")
            ->setEditText("27,5"); // no number: counted as a change
        QCOMPARE(form->Status().changes->text(), QStringLiteral("2 fields changed"));
        Find<TComboBox>(form, "rimzise_inch")->setEditText("26");

        state->settingsRead = true;
        prompts->confirmAnswers = {true};
        // The port is closed: nothing leaves, so the marks stay, the level passes' raises too.
        form->Btn_Save1Click();
        QCOMPARE(form->Status().changes->text(), QStringLiteral("3 fields changed"));
    }

    // Write All's confirmation keeps its question; with no controller read on this link it
    // lists no changes against a file, says so and names the file the window shows.
    void confirmationListsChanges() {
        const QString file = dir->filePath("bike.can");
        settings::SettingsImage image = settings::PrepareWrite(settings::SettingsImage{});
        settings::Set(image, settings::speedLimit, 2500);
        for (std::size_t i = 0; i < 9; ++i) {
            settings::Set(image, settings::levelSpeedLimit, std::uint16_t(10 * (i + 1)), i);
        }
        settings::SaveSettingsFile(file.toStdString(), image);
        prompts->fileNames = {file};
        form->ReadFille1Click();
        Find<TSpinEdit>(form, "speedlimit")->setValue(30);
        Find<TSpinEdit>(form, "SpinESpinEdit_6011_57")
            ->setValue(5); // level 9 below level 8: raised to 80
        state->settingsRead = true;
        form->Btn_Save1Click(); // answered No
        QCOMPARE(prompts->calls.last().kind, Kind::Confirm);
        QCOMPARE(prompts->calls.last().text,
                 QStringLiteral("Will write set to controller\r\n are you sure?"));
        QCOMPARE(prompts->calls.last().details,
                 "This controller's settings are not known: nothing was read from it since the "
                 "port was opened or the link last dropped, so what will change on it cannot be "
                 "listed.\nThe window shows the file " +
                     QDir::toNativeSeparators(file) +
                     ", not the settings read from this controller.");
    }

    // Compare with file: the differences between the window's values and a file, each named by
    // its caption (and row) in the window's language; the open dialog follows a switch.
    void compareWithFile_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << false
                                 << QStringList{"Model", "Circumference(mm)",
                                                "Startup Angle(60-180 Degree)"};
        QTest::newRow("Chinese") << true
                                 << QStringList{QString::fromUtf8("型号"),
                                                QString::fromUtf8("轮周长(mm)"),
                                                QString::fromUtf8("启动角度(60-180 Degree)")};
    }
    void compareWithFile() {
        QFETCH(bool, chinese);
        QFETCH(QStringList, names);
        if (chinese) {
            Find<QAction>(form, "EnglishChinese1")->trigger();
        }
        const QString file = dir->filePath("other.can");
        settings::SettingsImage image = settings::PrepareWrite(settings::SettingsImage{});
        settings::SaveSettingsFile(dir->filePath("mine.can").toStdString(), image);
        prompts->fileNames = {dir->filePath("mine.can")};
        form->ReadFille1Click();
        Find<TSpinEdit>(form, "startupangle")->setValue(90); // an edit not written yet counts
        settings::Set(image, settings::circumference, 2000);
        std::copy_n("EB-9", 4, image.bytes.begin() + settings::modelName.offset);
        image.bytes[settings::modelName.lengthAt()] = 4;
        settings::SaveSettingsFile(file.toStdString(), image);
        prompts->fileNames = {file};
        Find<QAction>(form, "CompareWithFile1")->trigger();
        auto* shown = form->findChild<DifferencesDialog*>();
        QVERIFY(shown != nullptr);
        const auto rows = [shown] {
            QStringList shownRows;
            for (int r = 0; r < shown->table->rowCount(); ++r) {
                shownRows << shown->table->item(r, 0)->text() + "=" +
                                 shown->table->item(r, 1)->text() + "|" +
                                 shown->table->item(r, 2)->text();
            }
            return shownRows;
        };
        const QString circumference =
            QString::number(settings::Get(form->Protocol().image(), settings::circumference));
        QCOMPARE(rows(),
                 (QStringList{names[0] + "=|EB-9", names[1] + "=" + circumference + " mm|2000 mm",
                              names[2] + "=90 degrees|60 degrees"}));
        if (chinese) {
            Find<QAction>(form, "EnglishChinese1")->trigger();
            QCOMPARE(rows().first(), QStringLiteral("Model=|EB-9"));
        }
    }

    // Backups: the copies newest first, filtered by serial number; the one opened is shown as a
    // loaded file is, and Write All still needs Save to file.
    void backupsDialog() {
        QVERIFY(QDir(dir->path()).mkdir("Temp"));
        const auto copy = [this](const char* name, const char* serial) {
            settings::SettingsImage image;
            std::copy_n(serial, 4, image.bytes.begin() + settings::serialNumber.offset);
            image.bytes[settings::serialNumber.lengthAt()] = 4;
            settings::Set(image, settings::startupAngle, 120);
            settings::SaveSettingsFile(dir->filePath(QString("Temp/") + name).toStdString(), image);
        };
        copy("Temp20261201 100000.can", "SN01");
        copy("Temp20261214 090000.can", "SN02");
        copy("Temp20261214 090000-2.can", "SN01");
        QFile shortFile(dir->filePath("Temp/broken.can"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write("short");
        shortFile.close();

        BackupsDialog dialog(dir->filePath("Temp"), form.get());
        const auto column = [&](int c) {
            QStringList values;
            for (int r = 0; r < dialog.shown->rowCount(); ++r) {
                values << dialog.shown->index(r, c).data().toString();
            }
            return values;
        };
        QCOMPARE(
            column(BackupsModel::Time),
            (QStringList{"2026-12-14 09:00:00", "2026-12-14 09:00:00", "2026-12-01 10:00:00"}));
        // Of two copies of the same second, the one with a suffix was made later.
        QCOMPARE(column(BackupsModel::SerialNumber), (QStringList{"SN01", "SN02", "SN01"}));
        QTest::keyClicks(dialog.filter, "sn02");
        QCOMPARE(column(BackupsModel::SerialNumber), QStringList{"SN02"});
        dialog.view->selectRow(0);
        QCOMPARE(dialog.chosenPath(),
                 QFile::encodeName(dir->filePath("Temp/Temp20261214 090000.can")).toStdString());

        form->OpenSettingsFile(dialog.chosenPath());
        QCOMPARE(Find<QLineEdit>(form, "info_sn")->text(), QStringLiteral("SN02"));
        QCOMPARE(Find<TSpinEdit>(form, "startupangle")->Value(), 120);
        QVERIFY(!state->settingsRead);
    }

    // A copy's name keeps its bytes from the listing to the opening, UTF-8 or not.
    void backupsOpenTheFileListed_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8") << QByteArray("Temp20261214 090000 \xc3\xa9.can");
        QTest::newRow("bytes that are not UTF-8") << QByteArray("bad\xff\xfe 87650.can");
    }
    void backupsOpenTheFileListed() {
        QFETCH(QByteArray, name);
        QVERIFY(QDir(dir->path()).mkdir("Temp"));
        const std::string file =
            (QFile::encodeName(dir->filePath("Temp")) + '/' + name).toStdString();
        settings::SettingsImage image;
        settings::Set(image, settings::startupAngle, 130);
        settings::SaveSettingsFile(file, image);

        BackupsDialog dialog(dir->filePath("Temp"), form.get());
        QCOMPARE(dialog.shown->rowCount(), 1);
        dialog.view->selectRow(0);
        QCOMPARE(dialog.chosenPath(), file);
        form->OpenSettingsFile(dialog.chosenPath());
        QCOMPARE(Find<TSpinEdit>(form, "startupangle")->Value(), 130);
        std::remove(file.c_str()); // the temporary folder cannot name it
    }

    // Device loss: English whatever the language; busy flags are left as they are.
    void deviceLost() {
        state->languageFlag = 1;
        link(1, 1, 1, 0);
        state->settingsRead = true;
        Find<QToolButton>(form, "Btn_Open")->setEnabled(false);
        form->AVS1RequestHangup();
        QCOMPARE(prompts->calls.size(), 1);
        QCOMPARE(prompts->calls.first().text, QStringLiteral("Debugger was removed"));
        QCOMPARE(prompts->calls.first().title, QStringLiteral("Warring"));
        QVERIFY(Find<QToolButton>(form, "Btn_Open")->isEnabled());
        QVERIFY(!Find<QToolButton>(form, "Btn_Read")->isEnabled());
        QCOMPARE(form->Protocol().status().debuggerLinked, 0);
        QCOMPARE(form->Protocol().status().controllerOnline, 0);
        QCOMPARE(form->Protocol().status().busyFlag0, 1);
        QVERIFY(!state->settingsRead);
    }

    void writeAllRefusedBeforeRead_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 0 << "Read all frist"
                                 << "Warring";
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("请先读所有设置")
                                 << QString::fromUtf8("警告");
    }
    void writeAllRefusedBeforeRead() {
        QFETCH(int, flag);
        QFETCH(QString, text);
        QFETCH(QString, title);
        state->languageFlag = flag;
        Find<TSpinEdit>(form, "SpinESpinEdit_6011_57")->setValue(5);
        Find<TSpinEdit>(form, "SpinESpinEdit_6011_56")->setValue(50);
        form->Btn_Save1Click();
        QCOMPARE(prompts->calls.size(), 1);
        QCOMPARE(prompts->calls.first().text, text);
        QCOMPARE(prompts->calls.first().title, title);
        QCOMPARE(Find<TSpinEdit>(form, "SpinESpinEdit_6011_57")->Value(), 5);
    }

    // The passes run on the fields, each column by level.
    void levelPasses() {
        state->settingsRead = true;
        state->blockFilled.fill(true);
        prompts->confirmAnswers = {true};
        const int speed[] = {30, 20, 10, 10, 10, 10, 10, 10, 10};
        const int accel[] = {1, 1, 1, 8, 8, 8, 8, 8, 8}; // by byte
        QList<TSpinEdit*> speedFields =
            form->findChildren<TSpinEdit*>(QRegularExpression("^SpinESpinEdit_6011_(49|5[0-7])$"));
        std::sort(speedFields.begin(), speedFields.end(),
                  [](auto* a, auto* b) { return a->objectName() < b->objectName(); });
        for (int i = 0; i < 9; ++i) {
            speedFields[i]->setValue(speed[i]);
            form->findChild<TSpinEdit*>(QStringLiteral("SpinEdit_6010_%1").arg(i + 1))
                ->setValue(accel[i]);
        }
        form->Btn_Save1Click();
        const int speedAfter[] = {30, 30, 20, 10, 10, 10, 10, 10, 10};
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(speedFields[i]->Value(), speedAfter[i]);
            QCOMPARE(
                form->findChild<TSpinEdit*>(QStringLiteral("SpinEdit_6010_%1").arg(i + 1))->Value(),
                accel[i]);
        }
    }

    void languageAtStart_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("readCaption");
        QTest::newRow("no file") << QByteArray() << 0 << "Read All";
        QTest::newRow("style=1") << QByteArray("[language]\r\nstyle=1\r\n") << 1
                                 << QString::fromUtf8("读");
        QTest::newRow("style=5") << QByteArray("[LANGUAGE]\nStyle = 5\n") << 5
                                 << QString::fromUtf8("读");
        QTest::newRow("not a number") << QByteArray("[language]\nstyle=zh\n") << 0 << "Read All";
    }
    void languageAtStart() {
        QFETCH(QByteArray, file);
        QFETCH(int, flag);
        QFETCH(QString, readCaption);
        if (!file.isNull()) {
            QFile ini(languageFile());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(file);
        }
        makeWindow();
        QCOMPARE(state->languageFlag, flag);
        QCOMPARE(Find<QToolButton>(form, "Btn_Read")->text(), readCaption);
        QCOMPARE(Find<QLabel>(form, "Label99")->text(), QStringLiteral("S/N"));
    }

    void switchingStoresTheChoice() {
        QVERIFY(!QFile::exists(languageFile()));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const auto toolBar = [this] {
            QList<QRect> places;
            for (const QWidget* b :
                 {Find<QToolButton>(form, "Btn_Open"), Find<QToolButton>(form, "Btn_Read"),
                  Find<QToolButton>(form, "Btn_Save")}) {
                places << b->geometry();
            }
            return places;
        };
        const QList<QRect> english = toolBar();
        Find<QAction>(form, "EnglishChinese1")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(toolBar(), english); // the tool bar keeps its layout
        QCOMPARE(state->languageFlag, 1);
        QCOMPARE(Find<QToolButton>(form, "Btn_Save")->text(), QString::fromUtf8("写"));
        QCOMPARE(platform::ReadProfileString(languageFile(), "language", "style"),
                 QStringLiteral("1"));
        Find<QAction>(form, "EnglishChinese1")->trigger();
        QCOMPARE(state->languageFlag, 0);
        QCOMPARE(Find<QToolButton>(form, "Btn_Save")->text(), QStringLiteral("Write All"));
        QCOMPARE(platform::ReadProfileString(languageFile(), "language", "style"),
                 QStringLiteral("0"));
        QVERIFY(prompts->calls.isEmpty());
    }

    void switchingFromFive() {
        QFile ini(languageFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[language]\nstyle=5\n");
        ini.close();
        makeWindow();
        Find<QAction>(form, "EnglishChinese1")->trigger();
        QCOMPARE(state->languageFlag, 0);
        QCOMPARE(Find<QToolButton>(form, "Btn_Open")->text(), QStringLiteral("Open Port"));
        QCOMPARE(platform::ReadProfileString(languageFile(), "language", "style"),
                 QStringLiteral("0"));
    }

    // The file cannot be written: the captions have switched, the error box says why.
    void switchingWithUnwritableFile() {
        QFile ini(languageFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[language]\nstyle=0\n");
        ini.close();
        QVERIFY(QFile::setPermissions(languageFile(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        Find<QAction>(form, "EnglishChinese1")->trigger();
        QCOMPARE(state->languageFlag, 1);
        QCOMPARE(Find<QToolButton>(form, "Btn_Read")->text(), QString::fromUtf8("读"));
        QCOMPARE(prompts->calls.size(), 1);
        QCOMPARE(prompts->calls.first().kind, Kind::Error);
        QCOMPARE(
            prompts->calls.first().text,
            QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(languageFile())));
    }
};

QTEST_MAIN(TestSupervision)
#include "tst_supervision.moc"
