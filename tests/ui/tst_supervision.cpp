// The supervision tick, device loss and the language switch, driven without a device.
#include "link/frame.h"
#include "platform/ini_profile.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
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
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace ui;
using platform::Prompts;

using Kind = ScriptedPrompts::Kind;

using testsupport::Find;

namespace {
// The two lamp colours the tick paints: silver for off, lime for on. They are compared exactly
// with TShape::brushColor(), so a shade that differs by one step fails the tests.
const QColor kSilver(192, 192, 192);
const QColor kLime(0, 255, 0);
} // namespace

// Runs a whole TForm1 with no port open. A test puts values into the session or m_state, lets one
// tick or click handler run, then looks at the widgets, the recorded prompts and the files in the
// temporary folder. Ticks are called by hand so that each one is a countable step; the tests that
// need real ones start the timer themselves.
class TestSupervision : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The window is built from the state and the prompts, so it is declared after them: members
    // are destroyed in reverse order, which ends the window while both still exist.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;

    // The old window goes first, before the state and prompts it was built from are replaced. The
    // folder is kept, so calling this again inside a test acts as a restart: the new window finds
    // whatever language.ini the test has written.
    void makeWindow() {
        m_form.reset();
        m_state = std::make_unique<AppState>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        WindowProbe::supervisionTimer(*m_form).stop(); // ticks come from the test
    }
    // Sets the four status bytes directly in the session. The lamps and buttons follow only at the
    // next tick, so a test calls Timer1Timer after it. Leaving out the busy flags clears them:
    // link(1, 1) also ends an earlier link(1, 1, 1, 0).
    void link(int linked, int online, int busy0 = 0, int busy1 = 0) {
        WindowProbe::session(*m_form).status().debuggerLinked = std::uint8_t(linked);
        WindowProbe::session(*m_form).status().controllerOnline = std::uint8_t(online);
        WindowProbe::session(*m_form).status().busyFlag0 = std::uint8_t(busy0);
        WindowProbe::session(*m_form).status().busyFlag1 = std::uint8_t(busy1);
    }
    // A missing Temp folder gives an empty list, so the count is 0 before the first copy is made.
    // Calling first() on the result needs at least one copy.
    QStringList backups() const {
        return QDir(m_dir->filePath("Temp")).entryList({"*.can"}, QDir::Files);
    }
    // The same folder is handed to the window as its directory, so this is the file it reads at
    // start and writes on a switch.
    QString languageFile() const { return m_dir->filePath("language.ini"); }

  private slots:
    // Runs before each test function and again before each data row, so neither an ini file nor a
    // copy carries over from one row to the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        makeWindow();
    }
    // The window ends here, while its folder still exists. The next init() replaces m_dir first,
    // which deletes the old folder, and only then reaches makeWindow().
    void cleanup() { m_form.reset(); }

    // A read is complete only when the tick finds the counter at exactly 9: 8 and 10 are both left
    // alone. With settingsRead already true, 9 still resets the counter to 0 but makes no copy.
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
    // One tick decides everything, so the counter, the copies, the prompts and the flag are all
    // checked after a single call. A saved copy comes with exactly one prompt, the other rows with
    // none.
    void readCompletion() {
        QFETCH(int, counter);
        QFETCH(bool, alreadyRead);
        QFETCH(int, counterAfter);
        QFETCH(bool, saved);
        link(1, 1);
        WindowProbe::session(*m_form).setReadCounter(counter);
        m_state->settingsRead = alreadyRead;
        // An even fill makes the copy easy to check: all 465 bytes of the file must be 0x4C, so a
        // byte recomputed or clamped on the way to disk would show.
        WindowProbe::session(*m_form).image().bytes.fill(0x4C);
        m_form->Timer1Timer();
        QCOMPARE(WindowProbe::session(*m_form).readCounter(), counterAfter);
        QCOMPARE(backups().size(), saved ? 1 : 0);
        QCOMPARE(m_prompts->calls.size(), saved ? 1 : 0);
        // The tick sets the flag when it saves and otherwise leaves it: false stays false at 8 and
        // 10, true stays true in the last row.
        QCOMPARE(m_state->settingsRead, saved || alreadyRead);
        if (saved) {
            QFile file(m_dir->filePath("Temp/" + backups().first()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray(465, '\x4C'));
        }
    }

    // The buttons need all conditions at once: linked, online and neither busy flag set. The read
    // flag is less strict: it survives a busy spell but is dropped when the link or the controller
    // goes, since another controller may be there afterwards.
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
        // The fetched colour named link hides the method of that name, hence this->.
        this->link(status[0], status[1], status[2], status[3]);
        // Starts as true so that the rows where the tick must clear it differ from those where it
        // must leave it.
        m_state->settingsRead = true;
        m_form->Timer1Timer();
        QCOMPARE(Find<TShape>(m_form, "Shape1")->brushColor(), link);
        QCOMPARE(Find<TShape>(m_form, "Shape2")->brushColor(), controller);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Read")->isEnabled(), enabled);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), enabled);
        QVERIFY(Find<QToolButton>(m_form, "Btn_Open")->isEnabled()); // never the tick's business
        QCOMPARE(m_state->settingsRead, stillRead);
    }

    // While a busy flag is set, each tick turns the lamp's visibility over. The phase it starts in
    // is not fixed, so the test notes the first state and expects its opposite, then the same
    // again.
    void activityBlinks() {
        link(1, 1, 1, 0);
        m_form->Timer1Timer();
        QCOMPARE(Find<TShape>(m_form, "Shape3")->brushColor(), kLime);
        // isHidden() reports the widget's own setting. isVisible() would be false throughout,
        // because the window is not shown in this test.
        const bool hidden = Find<TShape>(m_form, "Shape3")->isHidden();
        m_form->Timer1Timer();
        QCOMPARE(Find<TShape>(m_form, "Shape3")->isHidden(), !hidden);
        m_form->Timer1Timer();
        QCOMPARE(Find<TShape>(m_form, "Shape3")->isHidden(), hidden);
        // The third tick left the lamp in its first phase, which may be the hidden one. When the
        // work ends it must be silver and shown whatever the phase, or it could stay invisible
        // while idle.
        link(1, 1, 0, 0);
        m_form->Timer1Timer();
        QCOMPARE(Find<TShape>(m_form, "Shape3")->brushColor(), kSilver);
        QVERIFY(!Find<TShape>(m_form, "Shape3")->isHidden());
    }

    // The automatic copy cannot be written: the error box, no notice, nothing marked as read.
    void failedAutomaticCopy() {
        // With a plain file called Temp in place, neither the folder nor a copy inside it can be
        // created.
        QFile blocker(m_dir->filePath("Temp"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        link(1, 1);
        WindowProbe::session(*m_form).setReadCounter(9);
        // A real 10 ms timer is used here so that further ticks can follow the failure.
        // QTRY_VERIFY_WITH_TIMEOUT runs the event loop until the first prompt is recorded, and the
        // timer is stopped before the results are read.
        WindowProbe::supervisionTimer(*m_form).start(10);
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts->calls.isEmpty(), 5000);
        WindowProbe::supervisionTimer(*m_form).stop();
        QCOMPARE(m_prompts->calls.first().kind, Kind::Error);
        // The path that failed is named.
        const QString text = m_prompts->calls.first().text;
        // The middle of the name is the time of the copy, so only the fixed start and the fixed
        // end are compared.
        QVERIFY2(text.startsWith("Invalid filename: " + m_dir->filePath("Temp/Temp")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(".can."), qPrintable(text));
        // The counter is reset although the copy failed. Left at 9 it would meet the condition
        // again at the next tick and bring up one error box after another.
        QCOMPARE(WindowProbe::session(*m_form).readCounter(), 0);
        QVERIFY(!m_state->settingsRead);
        QCOMPARE(m_prompts->calls.size(), 1); // not retried for that read
    }

    // Links planted at the coming names are neither followed nor replaced: the copy gets a name
    // of its own and the file they point at stays as it was.
    void automaticCopyKeepsPlantedEntries() {
        const QString victim = m_dir->filePath("victim.can");
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QVERIFY(QDir(m_dir->path()).mkdir("Temp"));
        // The copy is named after the second in which it is made, which may be later than this
        // one. Links for this second and the four after it cover the delay: at 10:00:00 the names
        // up to 10:00:04 are taken.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 5; ++s) {
            const QString name = "Temp/Temp" + now.addSecs(s).toString("yyyyMMdd hhmmss") + ".can";
            QVERIFY(QFile::link(victim, m_dir->filePath(name)));
        }
        link(1, 1);
        WindowProbe::session(*m_form).setReadCounter(9);
        WindowProbe::session(*m_form).image().bytes.fill(0x4C);
        m_form->Timer1Timer();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls.first().kind, Kind::Information);
        QFile again(victim);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // Writing through a link would have replaced these bytes with the 465 of the image.
        QCOMPARE(again.readAll(), QByteArray("precious"));
        // A name already taken gets the suffix -2, so exactly one such file must exist. The notice
        // has to end with that name and not with the one first tried.
        const QStringList copies =
            QDir(m_dir->filePath("Temp")).entryList({"*-2.can"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(m_dir->filePath("Temp/" + copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray(465, 0x4C));
        QVERIFY(m_prompts->calls.first().text.endsWith(copies.first()));
        QVERIFY(m_state->settingsRead);
    }

    // Save to file unlocks Write All only when the four blocks it sends hold the controller's
    // or a file's bytes: a blank or partly received image would wipe the controller.
    void saveUnlocksWriteAllOnlyWithReceivedBlocks_data() {
        // Each row lists the objects that answered. Leaving out 0x3203, 0x62D9, 0x6010 or 0x6011
        // keeps Write All locked; leaving out 0x6003 does not, because the serial number is not
        // among the blocks that are written.
        QTest::addColumn<QList<int>>("received"); // objects whose responses arrived
        QTest::addColumn<bool>("loadFile");
        QTest::addColumn<bool>("unlocked");
        // Builds the list of a full read of eight objects and takes one out, so each row differs
        // from a complete read in a single block.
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
    // Blocks arrive either as frames given to the receive handler or by loading a file. Save to
    // file succeeds in every row; what differs is whether it also sets settingsRead, and with that
    // whether Write All asks for confirmation or warns.
    void saveUnlocksWriteAllOnlyWithReceivedBlocks() {
        QFETCH(QList<int>, received);
        QFETCH(bool, loadFile);
        QFETCH(bool, unlocked);
        for (const int object : received) {
            // BuildFrame writes into the given memory, so the array must have its full size
            // beforehand: 10 bytes of framing and 6 of payload, 16 in all. The payload is the same
            // for each object, since only the arrival of the block counts here.
            QByteArray frame(10 + 6, '\0');
            const std::uint8_t payload[6] = {1, 2, 3, 4, 5, 6};
            proto::BuildFrame(0x00, std::uint16_t(object), payload, sizeof payload,
                              reinterpret_cast<std::uint8_t*>(frame.data()));
            m_form->AVS1ReceiveData(frame);
        }
        const QString file = m_dir->filePath("bike.can");
        if (loadFile) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(465, 0x11));
            out.close();
            // This name answers the open dialog; it is set again below for the save dialog, which
            // is given the same path.
            m_prompts->fileNames = {file};
            m_form->ReadFille1Click();
        }
        m_prompts->fileNames = {file};
        m_form->Savetofile1Click();
        QVERIFY(QFile::exists(file));
        QCOMPARE(m_state->settingsRead, unlocked);
        // Drops whatever the load and the save recorded, so the count below belongs to Write All
        // alone.
        m_prompts->calls.clear();
        m_form->Btn_Save1Click(); // not confirmed: nothing is sent either way
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls.first().kind, unlocked ? Kind::Confirm : Kind::Warning);
    }

    // While the notice of a finished read is open, the tick goes on: a lost link shows at once.
    void ticksGoOnWhileNoticeIsOpen() {
        // Stands in for the scripted prompts, whose calls return at once. Its information() runs
        // whileOpen before returning, so the window sees a notice that stays open; the other
        // answers decline or cancel.
        struct ModalNotice : Prompts {
            std::function<void()> whileOpen;
            void warning(QWidget*, const QString&, const QString&, const QString&) override {}
            void information(QWidget*, const QString&, const QString&) override { whileOpen(); }
            bool confirm(QWidget*, const QString&, const QString&) override { return false; }
            QString saveFileName(QWidget*, const QString&, const QString&) override { return {}; }
            QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
            int choose(QWidget*, const QString&, const QString&, const QStringList&,
                       int cancel) override {
                return cancel;
            }
            std::optional<QString> text(QWidget*, const QString&, const QString&,
                                        const QString&) override {
                return std::nullopt;
            }
            std::optional<QStringList> fields(QWidget*, const QString&, const QStringList&,
                                              const QStringList&) override {
                return std::nullopt;
            }
            void errorBox(QWidget*, const QString&) override {}
        } notice;
        // The old window is ended before the new one is built on the same m_state. From here
        // link() and the probes reach the new window, because they go through m_form.
        m_form.reset();
        m_form = std::make_unique<TForm1>(*m_state, notice, m_dir->path());
        // A default QColor is invalid, which serves as the sign that the notice has not yet run to
        // its end.
        QColor duringNotice;
        // Runs inside the notice. The link is dropped first, then the local loop gives a 20 ms
        // timer 400 ms, time for about twenty ticks, and the lamp is read before the notice
        // returns. If ticks stopped while it was open, the lamp would still be lime.
        notice.whileOpen = [&] {
            link(0, 1);
            // A modal box runs its own event loop until it is closed.
            QEventLoop loop;
            QTimer::singleShot(400, &loop, &QEventLoop::quit);
            loop.exec();
            duringNotice = Find<TShape>(m_form, "Shape1")->brushColor();
        };
        // One tick with the counter not yet at 9 turns the lamp lime without opening the notice.
        // Without this start, silver later would prove nothing.
        link(1, 1);
        m_form->Timer1Timer();
        QCOMPARE(Find<TShape>(m_form, "Shape1")->brushColor(), kLime);
        WindowProbe::session(*m_form).setReadCounter(9);
        WindowProbe::supervisionTimer(*m_form).start(20);
        QTRY_VERIFY_WITH_TIMEOUT(duringNotice.isValid(), 5000);
        QCOMPARE(duringNotice, kSilver);
    }

    // The status bar tells the port, the progress of a read, where its copy went and what a
    // Write All sent, in labels that screen readers read.
    void statusBar() {
        // This window has opened no port, so the label shows the default one and its closed state.
        // Only the start of the text is compared.
        QVERIFY(WindowProbe::status(*m_form).port->text().startsWith("COM1 (/dev/ttyS0): closed"));
        QCOMPARE(WindowProbe::status(*m_form).port->accessibleDescription(),
                 QStringLiteral("Port"));
        link(1, 1);
        // The click shows the progress bar even though no answers will come. The test plays the
        // controller's part by setting the counter: 4 gives "4 of 9", and 9 completes the read and
        // hides the bar.
        m_form->Btn_ReadClick();
        QVERIFY(!WindowProbe::status(*m_form).progress->isHidden());
        WindowProbe::session(*m_form).setReadCounter(4);
        m_form->Timer1Timer();
        QCOMPARE(WindowProbe::status(*m_form).progress->text(), QStringLiteral("4 of 9"));
        WindowProbe::session(*m_form).setReadCounter(9);
        m_form->Timer1Timer();
        QVERIFY(WindowProbe::status(*m_form).progress->isHidden());
        // The message holds the full path of the copy. It is the only one in the folder, so
        // first() finds it.
        QCOMPARE(WindowProbe::status(*m_form).message->text(),
                 "Automatic copy: " + m_dir->filePath("Temp/" + backups().first()));

        m_form->Btn_ReadClick(); // read again: no copy, and the bar says so
        WindowProbe::session(*m_form).setReadCounter(9);
        m_form->Timer1Timer();
        QVERIFY(WindowProbe::status(*m_form).message->text().contains("no automatic copy"));

        // The port is closed: the bar says that nothing went out, not that the write was done.
        m_state->blockFilled.fill(true);
        // With the blocks marked as filled and the question answered Yes, Write All gets as far as
        // sending.
        m_prompts->confirmAnswers = {true};
        m_form->Btn_Save1Click();
        // The time of day varies, so it is matched as digits. The closed port refuses the first
        // block, 0x3203, and the write stops there: later blocks are not tried and the commit is
        // not sent. The pattern has no end anchor, so text may follow.
        QVERIFY2(
            QRegularExpression("^Write All stopped at \\d\\d:\\d\\d:\\d\\d: the port did not take "
                               "speedWheelBlock \\(0x3203\\); nothing was sent; the commit "
                               "was not sent\\.")
                .match(WindowProbe::status(*m_form).message->text())
                .hasMatch(),
            qPrintable(WindowProbe::status(*m_form).message->text()));
        QCOMPARE(m_prompts->calls.last().kind, Kind::Warning);
    }

    // A field edited since the last load carries a mark and is counted; taking the edit back,
    // or writing, clears it. Before anything is read or loaded nothing is marked.
    void changedFieldsAreMarked() {
        // The unmarked colour is taken from the field itself, so the test does not depend on the
        // palette of the desktop it runs on.
        const QColor base = Find<TSpinEdit>(m_form, "speedlimit")->palette().color(QPalette::Base);
        Find<TSpinEdit>(m_form, "speedlimit")->setValue(42);
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QString());

        const QString file = m_dir->filePath("bike.can");
        settings::SettingsImage image = settings::PrepareWrite(settings::SettingsImage{});
        // The stored value is a hundred times the field's: 2500 appears as 25. Setting the field
        // back to 25 further down is therefore what removes its mark.
        settings::Set(image, settings::speedLimit, 2500);
        settings::SaveSettingsFile(file.toStdString(), image);
        m_prompts->fileNames = {file};
        // Loading sets the new point of comparison. The field held 42 before, yet it counts as
        // unchanged afterwards because it now shows the file's value.
        m_form->ReadFille1Click();
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QString());
        QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->palette().color(QPalette::Base), base);

        // Two fields in different blocks are edited. Besides the colour, a changed field gets an
        // accessible description, so the mark does not rest on colour alone; the neighbour that
        // was not touched has none.
        Find<TSpinEdit>(m_form, "speedlimit")->setValue(30);
        Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_51")->setValue(50);
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("2 fields changed"));
        QVERIFY(Find<TSpinEdit>(m_form, "speedlimit")->palette().color(QPalette::Base) != base);
        QVERIFY(!Find<TSpinEdit>(m_form, "speedlimit")->accessibleDescription().isEmpty());
        QVERIFY(
            Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_52")->accessibleDescription().isEmpty());

        Find<TSpinEdit>(m_form, "speedlimit")->setValue(20); // lowered is a change as well
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("2 fields changed"));
        QVERIFY(Find<TSpinEdit>(m_form, "speedlimit")->palette().color(QPalette::Base) != base);

        // Back at the loaded 25, the field loses its mark and the count falls to one, the level
        // field that still holds 50. Changes are judged against the loaded value, not by whether a
        // field was ever edited.
        Find<TSpinEdit>(m_form, "speedlimit")->setValue(25);
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("1 field changed"));
        QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->palette().color(QPalette::Base), base);

        // Text that cannot be read as a number has no value to compare, and still must not pass as
        // unchanged.
        Find<TComboBox>(m_form, "rimzise_inch")
            ->setEditText("27,5"); // no number: counted as a change
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("2 fields changed"));
        Find<TComboBox>(m_form, "rimzise_inch")->setEditText("26");

        // Loading a file does not by itself unlock Write All, so the flag is set by hand in place
        // of a Save to file.
        m_state->settingsRead = true;
        m_prompts->confirmAnswers = {true};
        // The port is closed: nothing leaves, so the marks stay, the level passes' raises too.
        m_form->Btn_Save1Click();
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("3 fields changed"));
    }

    // Write All's confirmation keeps its question; with no controller read on this link it
    // lists no changes against a file, says so and names the file the window shows.
    void confirmationListsChanges() {
        const QString file = m_dir->filePath("bike.can");
        settings::SettingsImage image = settings::PrepareWrite(settings::SettingsImage{});
        settings::Set(image, settings::speedLimit, 2500);
        // The nine levels get 10, 20 and so on up to 90. They rise steadily, so the file itself
        // gives the level pass nothing to raise.
        for (std::size_t i = 0; i < 9; ++i) {
            settings::Set(image, settings::levelSpeedLimit, std::uint16_t(10 * (i + 1)), i);
        }
        settings::SaveSettingsFile(file.toStdString(), image);
        m_prompts->fileNames = {file};
        m_form->ReadFille1Click();
        Find<TSpinEdit>(m_form, "speedlimit")->setValue(30);
        Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")
            ->setValue(5); // level 9 below level 8: raised to 80
        // Unlocks Write All directly. The blocks count as filled since the file was loaded, so the
        // click reaches the question.
        m_state->settingsRead = true;
        m_form->Btn_Save1Click(); // answered No
        QCOMPARE(m_prompts->calls.last().kind, Kind::Confirm);
        // The question stays as it is; the explanation goes into the separate details. Neither the
        // limit changed from 25 to 30 nor the raised level 9 is listed, because a file says
        // nothing about what the controller now holds.
        QCOMPARE(m_prompts->calls.last().text,
                 QStringLiteral("Will write set to controller\r\n are you sure?"));
        QCOMPARE(m_prompts->calls.last().details,
                 "This controller's settings are not known: nothing was read from it since the "
                 "port was opened or the link last dropped, so what will change on it cannot be "
                 "listed.\nThe window shows the file " +
                     QDir::toNativeSeparators(file) +
                     ", not the settings read from this controller.");
    }

    // Compare with file: the differences between the window's values and a file, each named by
    // its caption (and row) in the window's language; the open dialog follows a switch.
    void compareWithFile_data() {
        // The names stand in the order in which the dialog lists its rows. The same three
        // differences are expected in both languages; only the captions change.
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
    // The window gets mine.can and one unsaved edit, the other file gets a different circumference
    // and model name. Everything else is equal and must not be listed, so exactly three rows are
    // expected.
    void compareWithFile() {
        QFETCH(bool, chinese);
        QFETCH(QStringList, names);
        if (chinese) {
            Find<QAction>(m_form, "EnglishChinese1")->trigger();
        }
        const QString file = m_dir->filePath("other.can");
        settings::SettingsImage image = settings::PrepareWrite(settings::SettingsImage{});
        settings::SaveSettingsFile(m_dir->filePath("mine.can").toStdString(), image);
        m_prompts->fileNames = {m_dir->filePath("mine.can")};
        m_form->ReadFille1Click();
        // The prepared image holds 60 here, which the other file keeps. The row reads "90
        // degrees|60 degrees" only if the comparison uses the field and not just the loaded bytes.
        Find<TSpinEdit>(m_form, "startupangle")->setValue(90); // an edit not written yet counts
        settings::Set(image, settings::circumference, 2000);
        // A text is stored as its characters plus a separate length byte, and both must be set:
        // the four characters of "EB-9" go to the offset, the 4 to lengthAt().
        std::copy_n("EB-9", 4, image.bytes.begin() + settings::modelName.offset);
        image.bytes[settings::modelName.lengthAt()] = 4;
        settings::SaveSettingsFile(file.toStdString(), image);
        m_prompts->fileNames = {file};
        Find<QAction>(m_form, "CompareWithFile1")->trigger();
        // The dialog is found as a child of the window after trigger() has returned, so it stays
        // open without blocking. The language switch at the end depends on that.
        auto* shown = m_form->findChild<DifferencesDialog*>();
        QVERIFY(shown != nullptr);
        // Joins each row as name=window|file. It reads the table anew on each call, so a second
        // call sees the captions after a switch.
        const auto rows = [shown] {
            QStringList listed;
            for (int r = 0; r < shown->table->rowCount(); ++r) {
                listed << shown->table->item(r, 0)->text() + "=" +
                              shown->table->item(r, 1)->text() + "|" +
                              shown->table->item(r, 2)->text();
            }
            return listed;
        };
        // The window's own value is taken from the session, so the expected row follows whatever
        // circumference the prepared image has.
        const QString circumference = QString::number(
            settings::Get(WindowProbe::session(*m_form).image(), settings::circumference));
        QCOMPARE(rows(),
                 (QStringList{names[0] + "=|EB-9", names[1] + "=" + circumference + " mm|2000 mm",
                              names[2] + "=90 degrees|60 degrees"}));
        if (chinese) {
            // This trigger switches back to English with the dialog still open. Its captions must
            // change in place, with the values kept.
            Find<QAction>(m_form, "EnglishChinese1")->trigger();
            QCOMPARE(rows().first(), QStringLiteral("Model=|EB-9"));
        }
    }

    // Backups: the copies newest first, filtered by serial number; the one opened is shown as a
    // loaded file is, and Write All still needs Save to file.
    void backupsDialog() {
        QVERIFY(QDir(m_dir->path()).mkdir("Temp"));
        // Writes a copy with a four-character serial number and its length byte. The startup angle
        // of 120 shows later that the file's values reached the fields.
        const auto copy = [this](const char* name, const char* serial) {
            settings::SettingsImage image;
            std::copy_n(serial, 4, image.bytes.begin() + settings::serialNumber.offset);
            image.bytes[settings::serialNumber.lengthAt()] = 4;
            settings::Set(image, settings::startupAngle, 120);
            settings::SaveSettingsFile(m_dir->filePath(QString("Temp/") + name).toStdString(),
                                       image);
        };
        copy("Temp20261201 100000.can", "SN01");
        copy("Temp20261214 090000.can", "SN02");
        copy("Temp20261214 090000-2.can", "SN01");
        // Five bytes are too few for a settings file. The dialog must leave it out, so three rows
        // are expected from four files.
        QFile shortFile(m_dir->filePath("Temp/broken.can"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write("short");
        shortFile.close();

        BackupsDialog dialog(m_dir->filePath("Temp"), m_form.get());
        // The folder is read while the event loop runs, so the rows are complete only once
        // loading() turns false.
        QTRY_VERIFY(!dialog.loading());
        // Reads through dialog.shown, the sorted and filtered model, so the values come in the
        // order and selection the user sees.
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
        // Typed in lower case, it must still find SN02: the filter ignores case.
        QTest::keyClicks(dialog.filter, "sn02");
        QCOMPARE(column(BackupsModel::SerialNumber), QStringList{"SN02"});
        // Row 0 of the filtered view is not the first copy of the full list, which is the one
        // ending in -2. The path is right only if the row is mapped back through the filter.
        dialog.view->selectRow(0);
        QCOMPARE(dialog.chosenPath(),
                 QFile::encodeName(m_dir->filePath("Temp/Temp20261214 090000.can")).toStdString());

        WindowProbe::openSettingsFile(*m_form, dialog.chosenPath());
        QCOMPARE(Find<QLineEdit>(m_form, "info_sn")->text(), QStringLiteral("SN02"));
        QCOMPARE(Find<TSpinEdit>(m_form, "startupangle")->Value(), 120);
        // Opening a backup fills the window but must not unlock Write All.
        QVERIFY(!m_state->settingsRead);
    }

    // A large folder is read in batches: a filter typed before the last batch applies to the
    // rows that come after it, and closing the dialog while it reads leaves nothing behind.
    void backupsFilterWhileLoading() {
        QVERIFY(QDir(m_dir->path()).mkdir("Temp"));
        constexpr int kCopies = 600; // several batches
        settings::SettingsImage image;
        // Every third copy, from i = 0, carries SN02: 200 of the 600. The names run from 100000 to
        // 100599, so the last two digits are not always valid seconds; all that matters is that
        // they rise.
        for (int i = 0; i < kCopies; ++i) {
            const QByteArray serial = i % 3 == 0 ? "SN02" : "SN01";
            std::copy_n(serial.constData(), 4, image.bytes.begin() + settings::serialNumber.offset);
            image.bytes[settings::serialNumber.lengthAt()] = 4;
            QFile file(m_dir->filePath(QString("Temp/Temp20261201 %1.can").arg(100000 + i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(image.bytes.data()),
                       qint64(image.bytes.size()));
        }
        delete new BackupsDialog(m_dir->filePath("Temp"), m_form.get());

        BackupsDialog dialog(m_dir->filePath("Temp"), m_form.get());
        // No events have been handled since the dialog was made, so reading cannot have finished
        // and the filter is in place before the last rows arrive. The check of loading() guards
        // this condition.
        dialog.filter->setText("sn02");
        QVERIFY(dialog.loading());
        QTRY_VERIFY(!dialog.loading());
        QCOMPARE(dialog.shown->rowCount(), kCopies / 3);
        for (int r = 0; r < dialog.shown->rowCount(); ++r) {
            QCOMPARE(dialog.shown->index(r, BackupsModel::SerialNumber).data().toString(), "SN02");
        }
        // Newest first: the highest number in the name comes first.
        QCOMPARE(dialog.shown->index(0, BackupsModel::Time).data().toString(),
                 QStringLiteral("2026-12-01 10:05:97"));
        // Clearing the filter brings back all 600, so rows it rejected while loading were hidden
        // and not dropped.
        dialog.filter->clear();
        QCOMPARE(dialog.shown->rowCount(), kCopies);
    }

    // A copy's name keeps its bytes from the listing to the opening, UTF-8 or not.
    void backupsOpenTheFileListed_data() {
        // The names are bytes, because the second one has no faithful QString form. The space
        // after \xfe also ends the hex escape, which would otherwise take in the digits that
        // follow.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8") << QByteArray("Temp20261214 090000 \xc3\xa9.can");
        QTest::newRow("bytes that are not UTF-8") << QByteArray("bad\xff\xfe 87650.can");
    }
    void backupsOpenTheFileListed() {
        QFETCH(QByteArray, name);
        QVERIFY(QDir(m_dir->path()).mkdir("Temp"));
        // Only the folder is encoded from a QString; the name is appended as raw bytes. Passing it
        // through a QString would replace the invalid bytes, and the path would name another file.
        const std::string file =
            (QFile::encodeName(m_dir->filePath("Temp")) + '/' + name).toStdString();
        settings::SettingsImage image;
        settings::Set(image, settings::startupAngle, 130);
        settings::SaveSettingsFile(file, image);

        BackupsDialog dialog(m_dir->filePath("Temp"), m_form.get());
        QTRY_VERIFY(!dialog.loading());
        QCOMPARE(dialog.shown->rowCount(), 1);
        dialog.view->selectRow(0);
        // The comparison is byte for byte, and the opening that follows shows that the path still
        // leads to the file: 130 can only come from there.
        QCOMPARE(dialog.chosenPath(), file);
        WindowProbe::openSettingsFile(*m_form, dialog.chosenPath());
        QCOMPARE(Find<TSpinEdit>(m_form, "startupangle")->Value(), 130);
        std::remove(file.c_str()); // the temporary folder cannot name it
    }

    // Device loss: English whatever the language; busy flags are left as they are.
    void deviceLost() {
        // The flag is set to Chinese to show that this message does not follow it.
        m_state->languageFlag = 1;
        link(1, 1, 1, 0);
        m_state->settingsRead = true;
        // Btn_Open starts disabled so that its being enabled again is the handler's doing. No tick
        // runs in this test, so the other buttons and the status bytes are the handler's work too.
        Find<QToolButton>(m_form, "Btn_Open")->setEnabled(false);
        m_form->AVS1RequestHangup();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls.first().text, QStringLiteral("Debugger was removed"));
        QCOMPARE(m_prompts->calls.first().title, QStringLiteral("Warring"));
        QVERIFY(Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
        QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
        QCOMPARE(WindowProbe::session(*m_form).status().debuggerLinked, 0);
        QCOMPARE(WindowProbe::session(*m_form).status().controllerOnline, 0);
        QCOMPARE(WindowProbe::session(*m_form).status().busyFlag0, 1);
        QVERIFY(!m_state->settingsRead);
    }

    // The texts are compared letter for letter, in the spelling the window shows.
    void writeAllRefusedBeforeRead_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 0 << "Read all frist"
                                 << "Warring";
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("请先读所有设置")
                                 << QString::fromUtf8("警告");
    }
    // The language is set only in the state, after the window was built, so the message must look
    // the flag up when it is shown.
    void writeAllRefusedBeforeRead() {
        QFETCH(int, flag);
        QFETCH(QString, text);
        QFETCH(QString, title);
        m_state->languageFlag = flag;
        // Level 9 at 5 lies below level 8 at 50, which the level pass would raise to 50. It is
        // still 5 at the end, so the refusal comes before the passes change any field.
        Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")->setValue(5);
        Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_56")->setValue(50);
        m_form->Btn_Save1Click();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls.first().text, text);
        QCOMPARE(m_prompts->calls.first().title, title);
        QCOMPARE(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")->Value(), 5);
    }

    // The passes run on the fields, each column by level.
    void levelPasses() {
        // These three lines take Write All past its checks and its question, so that the passes
        // run.
        m_state->settingsRead = true;
        m_state->blockFilled.fill(true);
        m_prompts->confirmAnswers = {true};
        // The speeds fall from level to level, so the pass has something to raise. The second
        // column already rises and must come through unchanged.
        const int speed[] = {30, 20, 10, 10, 10, 10, 10, 10, 10};
        const int accel[] = {1, 1, 1, 8, 8, 8, 8, 8, 8}; // by byte
        // The pattern picks the nine fields ending in 49 to 57. findChildren() returns them in the
        // order of the object tree, so they are sorted; all the names have the same length, which
        // makes the order of the text that of the numbers.
        QList<TSpinEdit*> speedFields = m_form->findChildren<TSpinEdit*>(
            QRegularExpression("^SpinESpinEdit_6011_(49|5[0-7])$"));
        std::sort(speedFields.begin(), speedFields.end(),
                  [](auto* a, auto* b) { return a->objectName() < b->objectName(); });
        for (int i = 0; i < 9; ++i) {
            speedFields[i]->setValue(speed[i]);
            m_form->findChild<TSpinEdit*>(QStringLiteral("SpinEdit_6010_%1").arg(i + 1))
                ->setValue(accel[i]);
        }
        m_form->Btn_Save1Click();
        // Each level is raised to the old value of the one below it, if that was higher: level 2
        // goes from 20 to 30, level 3 from 10 to 20, and level 4 stays at 10. A raise is not
        // carried on, or all nine would end at 30.
        const int speedAfter[] = {30, 30, 20, 10, 10, 10, 10, 10, 10};
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(speedFields[i]->Value(), speedAfter[i]);
            QCOMPARE(m_form->findChild<TSpinEdit*>(QStringLiteral("SpinEdit_6010_%1").arg(i + 1))
                         ->Value(),
                     accel[i]);
        }
    }

    // A null array means that no file is written. Section and key are found whatever their case,
    // with spaces around the equals sign and either line ending. Any number but 0 gives Chinese
    // and is kept as read, so 5 stays 5; text that is no number counts as 0.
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
    // init() has already started a window without the file, so the file is written now and the
    // window made again to read it. The QFile goes out of scope before that, which closes it and
    // puts its bytes on disk.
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
        QCOMPARE(m_state->languageFlag, flag);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Read")->text(), readCaption);
        // This caption is the same in both languages.
        QCOMPARE(Find<QLabel>(m_form, "Label99")->text(), QStringLiteral("S/N"));
    }

    void switchingStoresTheChoice() {
        // Starting the window must not create the file; it appears only once a choice is made.
        QVERIFY(!QFile::exists(languageFile()));
        // The window is shown because widgets have their real places only after the layout has
        // run. The positions compared below would mean little otherwise.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const auto toolBar = [this] {
            QList<QRect> places;
            for (const QWidget* b :
                 {Find<QToolButton>(m_form, "Btn_Open"), Find<QToolButton>(m_form, "Btn_Read"),
                  Find<QToolButton>(m_form, "Btn_Save")}) {
                places << b->geometry();
            }
            return places;
        };
        const QList<QRect> english = toolBar();
        Find<QAction>(m_form, "EnglishChinese1")->trigger();
        // A changed caption posts a layout request. It is handled here, so that a button that
        // moved or grew would be caught.
        QCoreApplication::processEvents();
        QCOMPARE(toolBar(), english); // the tool bar keeps its layout
        QCOMPARE(m_state->languageFlag, 1);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Save")->text(), QString::fromUtf8("写"));
        QCOMPARE(platform::ReadProfileString(languageFile(), "language", "style"),
                 QStringLiteral("1"));
        Find<QAction>(m_form, "EnglishChinese1")->trigger();
        QCOMPARE(m_state->languageFlag, 0);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Save")->text(), QStringLiteral("Write All"));
        QCOMPARE(platform::ReadProfileString(languageFile(), "language", "style"),
                 QStringLiteral("0"));
        // A switch that could be stored brings up no message.
        QVERIFY(m_prompts->calls.isEmpty());
    }

    // From any value but 0 the switch goes to 0, that is to English. Adding one or flipping a bit
    // would give 6 or 4 here and leave the window in Chinese.
    void switchingFromFive() {
        QFile ini(languageFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[language]\nstyle=5\n");
        ini.close();
        makeWindow();
        Find<QAction>(m_form, "EnglishChinese1")->trigger();
        QCOMPARE(m_state->languageFlag, 0);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Open")->text(), QStringLiteral("Open Port"));
        QCOMPARE(platform::ReadProfileString(languageFile(), "language", "style"),
                 QStringLiteral("0"));
    }

    // The file cannot be written: the captions have switched, the error box says why.
    void switchingWithUnwritableFile() {
        QFile ini(languageFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[language]\nstyle=0\n");
        ini.close();
        // Read-only permissions make the write fail. They do not bind the superuser, so the test
        // needs to run under an ordinary account.
        QVERIFY(QFile::setPermissions(languageFile(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        Find<QAction>(m_form, "EnglishChinese1")->trigger();
        // The switch is kept for this session although it could not be stored, and the one prompt
        // is an error naming the file.
        QCOMPARE(m_state->languageFlag, 1);
        QCOMPARE(Find<QToolButton>(m_form, "Btn_Read")->text(), QString::fromUtf8("读"));
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls.first().kind, Kind::Error);
        QCOMPARE(
            m_prompts->calls.first().text,
            QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(languageFile())));
    }
};

// Supplies main(): it creates the application object that widgets need and runs the private slots
// in the order they are declared. The .moc file is included below because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_MAIN(TestSupervision)
#include "tst_supervision.moc"
