// The window against the simulated debugger: real serial component, real pseudo-terminal.
#include "platform/ini_profile.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "portconfig/port_settings.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/wheel_table.h"
#include "sim/simulated_debugger.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
#include "ui/backups_dialog.h"
#include "ui/codecs.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ui;

using namespace std::chrono_literals;
using Kind = ScriptedPrompts::Kind;

using testsupport::Find;

namespace {

// Copies the image's bytes into a QByteArray, so two images or a slice of one can go through
// QCOMPARE and mid(). The constructor with pointer and length makes a deep copy, so the result
// stays valid after a temporary image is gone.
QByteArray Bytes(const settings::SettingsImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.bytes.data()), int(image.bytes.size()));
}

// The same deep copy for one received frame, which lets a test compare it with
// QByteArray::fromHex. The length comes from the vector, so zero bytes inside the frame do not cut
// it short.
QByteArray Frame(const std::vector<std::uint8_t>& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

// Adds the comparison itself, 1 for a match and 0 otherwise, over the calls recorded so far. The
// record grows until a test clears it or makeWindow replaces the prompts, so a test that has
// already seen a prompt must compare with the earlier count.
int Count(const ScriptedPrompts& prompts, Kind kind) {
    int n = 0;
    for (const auto& call : prompts.calls) {
        n += call.kind == kind;
    }
    return n;
}

} // namespace

// Each test drives a real window against a simulator that it reaches through a pseudo-terminal. Qt
// Test runs init before and cleanup after every test function, and again for every data row, so no
// row sees another's files, prompts or port. The usual path is openAndWaitForLink, readAll, an
// edit, then scripted answers placed in m_prompts before the click that asks for them. Results are
// read from four places: the widgets, the recorded prompts, the simulator's images and the files
// in m_dir.
class TestWindowEndToEnd : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test finds init, cleanup and the tests by name through the meta-object, so they must stay
    // private slots. A slot called like a test with _data added supplies that test's rows and is
    // not run as a test itself.
    void init();
    void cleanup();
    void readAllShowsAndBacksUp_data();
    void readAllShowsAndBacksUp();
    void writeAllSendsFiveFramesInOrder();
    void writeAllAnsweredNoSendsNothing();
    void writeAllSendsWhatTheFieldsShow_data();
    void writeAllSendsWhatTheFieldsShow();
    void noRecordNoWrite_data();
    void noRecordNoWrite();
    void writeRecordsTheProfile();
    void backupWrittenBack_data();
    void backupWrittenBack();
    void unwrittenChangesAsk_data();
    void unwrittenChangesAsk();
    void badWheelSizeSendsNothing();
    void offlineControllerRefusesReadAll();
    void missingResponseMakesNoBackup();
    void unplugWarnsOnceAndReopens();
    void closePortReleasesAndReopens();
    void openFailureWarns();
    void portMappedThroughIniOpens();
    void fileRoundTripIntoFreshWindow();
    void fileFailuresChangeNothing_data();
    void fileFailuresChangeNothing();
    void saveAppendsExtensionOnlyWhenMissing();
    void saveProposesNameInLastFolder();
    void verifyAfterWriteAll_data();
    void verifyAfterWriteAll();
    void interruptedWriteTellsWhatWasSent();
    void confirmationComparesWithTheController();
    void readOfAnotherControllerCountsOnlyItsBlocks();
    void keyboardOnly();

  private:
    void startSimulator(sim::Options options = {});
    void makeWindow();
    void openAndWaitForLink();
    void readAll();
    // Names without their folder; a test that opens a copy has to put Temp/ in front.
    QStringList backups() const;

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window goes before the prompts and the state it was built on, and the folder with its files
    // goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<sim::SimulatedDebugger> m_simulator;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
};

// The default simulator starts first, then the window. A test that needs other options calls
// startSimulator again before it opens the port; the window made here then reaches the new one.
void TestWindowEndToEnd::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    startSimulator();
    makeWindow();
}

// The window goes first and closes its port while the simulator still holds the other end. In the
// opposite order the window could see its device vanish during teardown.
void TestWindowEndToEnd::cleanup() {
    m_form.reset();
    m_simulator.reset();
}

// Takes the options by value because it sets the status period itself: 50 ms, whatever the caller
// passed, which keeps the waits for the lamps short. Assigning to m_simulator destroys a simulator
// from an earlier call, so its device path must not be used afterwards.
void TestWindowEndToEnd::startSimulator(sim::Options options) {
    options.statusPeriod = 50ms;
    m_simulator = std::make_unique<sim::SimulatedDebugger>(options);
    m_simulator->start();
}

// Drops the old window before replacing the state and prompts it refers to. The folder stays the
// same, so a second call acts like a restart of the program: settings kept in files survive, while
// recorded prompts and the AppState start afresh. The resolver asks m_simulator for its path at
// the time of opening, so the simulator may be exchanged after the window is made.
void TestWindowEndToEnd::makeWindow() {
    m_form.reset();
    m_state = std::make_unique<AppState>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
    // Whatever port is configured opens the simulator of the moment.
    m_form->setPortResolver(
        [this](qint32) { return QString::fromStdString(m_simulator->devicePath()); });
}

// Opens the port and waits until both lamps are green, Shape1 for the debugger and Shape2 for the
// controller. A failed check in here returns from this helper alone and not from the test, which
// is why callers test QTest::currentTestFailed() right after it. It can't be used with an offline
// controller, where Shape2 stays grey.
void TestWindowEndToEnd::openAndWaitForLink() {
    Find<QToolButton>(m_form, "Btn_Open")->click();
    QVERIFY(WindowProbe::port(*m_form).isOpen());
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Find<TShape>(m_form, "Shape1")->brushColor(), QColor(0, 255, 0),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(Find<TShape>(m_form, "Shape2")->brushColor(), QColor(0, 255, 0),
                              5000);
    QVERIFY(Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
}

// Clicks Read All and waits for the notice that ends a complete read. It expects exactly one
// Information call in the record, so it suits the first completed read of a set of prompts;
// readOfAnotherControllerCountsOnlyItsBlocks does its second read by hand and waits for two.
void TestWindowEndToEnd::readAll() {
    Find<QToolButton>(m_form, "Btn_Read")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Count(*m_prompts, Kind::Information) == 1, 10000);
}

// Lists the .can files in the window's Temp folder. When no copy has been made and the folder does
// not exist, the list is empty, so tests can call it without a check.
QStringList TestWindowEndToEnd::backups() const {
    return QDir(m_dir->filePath("Temp")).entryList({"*.can"}, QDir::Files);
}

// The same read over three kinds of line: frames alone, frames with other bytes between them, and
// frames that arrive in pieces. The expected result does not depend on the row.
void TestWindowEndToEnd::readAllShowsAndBacksUp_data() {
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<bool>("chunks");
    QTest::newRow("clean") << false << false;
    QTest::newRow("garbage between frames") << true << false;
    QTest::newRow("split into chunks") << false << true;
}

void TestWindowEndToEnd::readAllShowsAndBacksUp() {
    QFETCH(bool, garbage);
    QFETCH(bool, chunks);
    sim::Options options;
    options.garbage = garbage;
    options.chunks = chunks;
    // Replaces the simulator that init started. This has to come before the port is opened,
    // because the window asks for the device path at that moment.
    startSimulator(options);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());

    // The request went out byte for byte.
    QCOMPARE(Frame(m_simulator->receivedFrames().at(0)),
             QByteArray::fromHex("7E1F0501A55A0A2E01DA"));
    // The simulator's own image is the reference for everything that follows. The comparison below
    // covers the first 400 bytes, while the copy on disk is compared with the window's image in
    // full length.
    const settings::SettingsImage controller = m_simulator->image();
    QCOMPARE(Bytes(WindowProbe::session(*m_form).image()).mid(0, 400),
             Bytes(controller).mid(0, 400));

    const QStringList files = backups();
    QCOMPARE(files.size(), 1);
    // The name is Temp, eight digits, a space, six digits and .can. The anchors and the escaped
    // dot make the whole name count, so an added suffix would fail here.
    QVERIFY(QRegularExpression("^Temp\\d{8} \\d{6}\\.can$").match(files[0]).hasMatch());
    QFile backup(m_dir->filePath("Temp/" + files[0]));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), Bytes(WindowProbe::session(*m_form).image()));
    const auto notice = m_prompts->calls.last();
    QCOMPARE(notice.title, QStringLiteral("Notice"));
    QVERIFY(notice.text.startsWith("Read finished and all settings was saved into temp file\r\n"));
    QVERIFY(notice.text.endsWith(files[0]));
    QVERIFY(m_state->settingsRead);

    // The window shows the controller's values.
    QCOMPARE(Find<QLineEdit>(m_form, "info_hardware")->text(), QStringLiteral("HW-V2.1"));
    QCOMPARE(Find<QLineEdit>(m_form, "info_sn")->text(), QStringLiteral("VT5M2024110701"));
    // The widgets show converted values. The speed limit, for instance, is stored in hundredths:
    // writeAllSendsFiveFramesInOrder finds 3200 in the image after 32 is entered.
    QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->Value(), 25);
    QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->currentText(), QStringLiteral("27.5"));
    QCOMPARE(Find<TSpinEdit>(m_form, "rimzise_mm")->Value(), 2200);
    QCOMPARE(Find<TSpinEdit>(m_form, "startupangle")->Value(), 90);
    QCOMPARE(Find<QLineEdit>(m_form, "info_vol")->text(), QStringLiteral("36"));
    // The index counts from 0, so SpinESpinEdit_6011_57 is index 8 and SpinESpinEdit_6011_56 is
    // index 7. The expected number is taken from the controller's image and not written out here.
    QCOMPARE(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")->Value(),
             int(settings::Get(controller, settings::levelSpeedLimit, 8)));

    // The notice is not repeated by later ticks.
    QTest::qWait(600);
    QCOMPARE(Count(*m_prompts, Kind::Information), 1);
}

// Follows one Write All from the edited fields to the committed image: the frames and their order
// first, then the status line, then the stored values.
void TestWindowEndToEnd::writeAllSendsFiveFramesInOrder() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    const settings::SettingsImage before = m_simulator->image();
    // The read has already put at least its request into the list of received frames. Counting
    // from here makes the later checks independent of how many there were.
    const std::size_t received = m_simulator->receivedFrames().size();

    Find<TSpinEdit>(m_form, "speedlimit")->setValue(32);
    Find<TSpinEdit>(m_form, "startupangle")->setValue(120);
    Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")
        ->setValue(5); // below level 8: raised on writing
    Find<TComboBox>(m_form, "rimzise_inch")->setEditText("28");
    Find<TSpinEdit>(m_form, "rimzise_mm")->setValue(2100);
    // The answer has to be in place before the click, because the window asks its question while
    // handling that click.
    m_prompts->confirmAnswers = {true};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();

    // Four block writes and one commit. The wait ends as soon as the fifth frame is there, and the
    // size check after it would show a frame too many.
    QVERIFY(m_simulator->waitForFrames(received + 5, 5s));
    const auto frames = m_simulator->receivedFrames();
    QCOMPARE(frames.size(), received + 5);
    const std::uint16_t ids[] = {0x3203, 0x62D9, 0x6010, 0x6011};
    const std::size_t lengths[] = {16, 12, 74, 74};
    for (int i = 0; i < 4; ++i) {
        const auto& frame = frames[received + i];
        QCOMPARE(int(frame[3]), 0x00);
        // Bytes 4 and 5 carry the object number, high byte first: 0x32 and 0x03 give 0x32 << 8 |
        // 0x03 = 0x3203. Byte 3 is 0x00 in a block write, 0x01 in the read request and 0x02 in the
        // commit.
        QCOMPARE(int(frame[4] << 8 | frame[5]), int(ids[i]));
        QCOMPARE(frame.size(), lengths[i]);
    }
    // The last two bytes of this frame equal the sum of the eight before them: 7E + 1F + 05 + 02 +
    // A5 + 5A + 0A + 2F = 01DC in hexadecimal.
    QCOMPARE(Frame(frames[received + 4]), QByteArray::fromHex("7E1F0502A55A0A2F01DC"));
    // The commit takes effect once the debugger is done; only then does the window say so.
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);

    // The committed image is what was collected; bytes no field shows went back unchanged.
    const settings::SettingsImage committed = m_simulator->committedImage();
    // Compares block by block, and only over the writable blocks, since Write All does not send
    // the others. The window's image is the one the fields were collected into.
    for (const settings::Block& block : settings::WritableBlocks) {
        QCOMPARE(Bytes(committed).mid(int(block.offset), int(block.capacity)),
                 Bytes(WindowProbe::session(*m_form).image())
                     .mid(int(block.offset), int(block.capacity)));
    }
    // The stored forms of what was typed: 32 km/h becomes 3200, and 28 inches becomes 28 * 16 =
    // 448, the whole inches moved up by four bits. Angle and circumference are stored as typed.
    QCOMPARE(int(settings::Get(committed, settings::speedLimit)), 3200);
    QCOMPARE(int(settings::Get(committed, settings::startupAngle)), 120);
    QCOMPARE(int(settings::Get(committed, settings::wheelSizeCode)), 28 * 16);
    QCOMPARE(int(settings::Get(committed, settings::circumference)), 2100);
    // The field was set to 5, less than the level before it. Writing raised it to that level's
    // value, which this test did not edit, so index 7 of the image taken before the write is the
    // expected number.
    QCOMPARE(int(settings::Get(committed, settings::levelSpeedLimit, 8)),
             int(settings::Get(before, settings::levelSpeedLimit, 7)));
    // Offsets inside the written blocks that have no field in the window. A write that built its
    // blocks from the fields alone would change them.
    for (std::size_t at : {270u, 280u, 300u, 333u, 335u, 342u, 360u, 398u}) {
        QCOMPARE(int(committed.bytes[at]), int(before.bytes[at]));
    }
    // The raise is visible to the user too: after the write the two neighbouring fields show the
    // same number.
    QCOMPARE(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")->Value(),
             Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_56")->Value());
}

// Whatever is typed into an editable field, at its limits or one beyond, Write All sends the
// value the field then shows; where a wheel size gives the circumference no limits of its own,
// it keeps what its two bytes carry.
void TestWindowEndToEnd::writeAllSendsWhatTheFieldsShow_data() {
    QTest::addColumn<QString>("wheelSize");
    QTest::addColumn<int>("edge"); // -1: minimum - 1, 0: minimum, 1: maximum, 2: maximum + 1
    // Two wheel sizes times four edges make eight rows. The size matters because the circumference
    // takes its limits from it, while the other fields keep the limits of their own description.
    for (const char* size : {"26", "6"}) {
        QTest::addRow("wheel %s, minimum - 1", size) << size << -1;
        QTest::addRow("wheel %s, minimum", size) << size << 0;
        QTest::addRow("wheel %s, maximum", size) << size << 1;
        QTest::addRow("wheel %s, maximum + 1", size) << size << 2;
    }
}

void TestWindowEndToEnd::writeAllSendsWhatTheFieldsShow() {
    QFETCH(QString, wheelSize);
    QFETCH(int, edge);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    auto* sizes = Find<TComboBox>(m_form, "rimzise_inch");
    sizes->setCurrentIndex(sizes->findText(wheelSize));
    // setCurrentIndex changes the selection without opening or closing the list, so the handler
    // that the window runs when the list closes is called by hand. It is what moves the
    // circumference to the new wheel's minimum, which is waited for next.
    m_form->rimzise_inchCloseUp();
    const int row = settings::WheelRowOf(wheelSize.toStdString());
    QTRY_COMPARE(Find<TSpinEdit>(m_form, "rimzise_mm")->Value(),
                 int(settings::WheelSizeTable[std::size_t(row)].minCircumference));

    // Keeps what was typed into one field until after the write. All fields are typed first and
    // sent by a single Write All, so the checks need the range and the number of each again later.
    struct Typed {
        settings::FieldValue value;
        TSpinEdit* spin;
        settings::Range range;
        int number;
    };
    std::vector<Typed> typed;
    // CircumferenceRange takes the stored code of the wheel size and not its text, so the text is
    // parsed and encoded first.
    const std::uint16_t code =
        settings::EncodeWheelSize(settings::ParseWheelSize(wheelSize.toStdString()));
    for (const settings::FieldValue& value : WrittenValues()) {
        // Looks the widget up by the name given in the field's description. The result is null
        // when that name belongs to another kind of widget, such as the combo box of the wheel
        // size, and such fields are skipped along with those that can't be edited.
        auto* spin = m_form->findChild<TSpinEdit*>(
            QString::fromLatin1(value.field->widgets[value.index].data()));
        if (!value.field->editable || spin == nullptr) {
            continue;
        }
        // The pointer comparison asks whether this is the one circumference field. Its range
        // follows the wheel size chosen above; the others use a fixed range.
        const settings::Range range = value.field == &settings::circumference
                                          ? settings::CircumferenceRange(code)
                                          : value.field->range;
        // With a range of 60 to 180, the four edges type 59, 60, 180 and 181. Every value of one
        // field gets the same number in a row unless its limits differ, so the raising of a lower
        // level on writing has nothing to change.
        const int number = edge == -1  ? range.minimum - 1
                           : edge == 0 ? range.minimum
                           : edge == 1 ? range.maximum
                                       : range.maximum + 1;
        // Selects the old number so that the keys replace it and are not added to it. The check
        // after typing shows that a number beyond the limit stays in the editor as typed; it is
        // brought into range later.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(number));
        QCOMPARE(spin->text(), QString::number(number));
        typed.push_back({value, spin, range, number});
    }
    // Guards the loop above against passing with nothing done: if widget names no longer matched,
    // the fields would be skipped and the checks below would have little or nothing to look at.
    QVERIFY(typed.size() >= 21);

    m_prompts->confirmAnswers = {true};
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    const settings::SettingsImage committed = m_simulator->committedImage();
    for (const Typed& t : typed) {
        const std::uint16_t stored = settings::Get(committed, *t.value.field, t.value.index);
        // The speed limit is turned back into km/h before the comparison because its stored unit
        // differs from the one shown. A stored value without a km/h form becomes -1, which matches
        // no typed or clamped number and so fails the test.
        const int sent = t.value.field == &settings::speedLimit
                             ? settings::SpeedLimitKmh(stored).value_or(-1)
                             : int(stored);
        const QString name = QString::fromStdString(settings::FieldValueName(t.value));
        QVERIFY2(
            t.spin->text() == QString::number(sent),
            qPrintable(name + ": shows " + t.spin->text() + ", sent " + QString::number(sent)));
        // The second half of the rule: what was sent is the typed number moved to the nearest
        // limit. With limits 60 and 180, 59 must arrive as 60 and 181 as 180, while a number at
        // the limit arrives unchanged.
        QVERIFY2(sent == std::clamp(t.number, t.range.minimum, t.range.maximum), qPrintable(name));
    }
}

// No copy of the controller's settings before the write, no write; the warning, added by this
// program, is titled in the window's language.
void TestWindowEndToEnd::noRecordNoWrite_data() {
    // The blocked name is created as the wrong kind of thing, a file for Temp and a folder for
    // history.jsonl. The named text shows which of the two steps stopped the write.
    QTest::addColumn<QString>("blocked"); // a folder or file that stands where one is needed
    QTest::addColumn<QString>("named");   // in the warning
    QTest::newRow("no copy of the settings before the write")
        << "Temp"
        << "the controller's settings could not be kept";
    QTest::newRow("no line of intent in the write history")
        << "history.jsonl"
        << "could not be recorded in the write history";
}

// Write All sends nothing when the controller's settings cannot be kept before the write or
// the write cannot be recorded in the history first.
void TestWindowEndToEnd::noRecordNoWrite() {
    QFETCH(QString, blocked);
    QFETCH(QString, named);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // A first write: the controller then holds settings no copy keeps yet.
    Find<TSpinEdit>(m_form, "startupangle")->setValue(100);
    // After the read, the automatic copy still matches the controller. Writing 100 degrees ends
    // that, so the next Write All needs a new copy, and it needs Temp for it.
    m_prompts->confirmAnswers = {true};
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    // A file where the folder is needed, a folder where the file is: refused also for root.
    if (blocked == "Temp") {
        QVERIFY(QDir(m_dir->filePath("Temp")).removeRecursively());
        QFile blocker(m_dir->filePath("Temp"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        // The removal must succeed, which also shows that the first write left a history file
        // behind. A folder of the same name then takes its place, so the file can't be opened for
        // writing.
        QVERIFY(QFile::remove(m_dir->filePath(blocked)));
        QVERIFY(QDir(m_dir->path()).mkdir(blocked));
    }
    // Set after the first write, whose status text is checked in English. From here the warning's
    // title is Chinese while its text is still expected in English.
    m_state->languageFlag = 1;
    Find<TSpinEdit>(m_form, "startupangle")->setValue(120);
    // Counted after the first write, so its frames do not matter. The wait at the end has to run
    // out without a further frame.
    const std::size_t received = m_simulator->receivedFrames().size();
    m_prompts->confirmAnswers = {true};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QCOMPARE(m_prompts->calls.last().kind, Kind::Warning);
    const QString text = m_prompts->calls.last().text;
    QVERIFY2(text.startsWith("Nothing was written") && text.contains(named), qPrintable(text));
    QCOMPARE(m_prompts->calls.last().title, QString::fromUtf8("警告"));
    QVERIFY(!m_simulator->waitForFrames(received + 1, 300ms));
}

// A write after Apply profile names the profile in both of its history lines; the next write,
// of the user's own change, names none.
void TestWindowEndToEnd::writeRecordsTheProfile() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    QFile profile(m_dir->filePath("angle.profile"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("[profile]\nname = shop angle\n[settings]\nstartupAngle = 150\n");
    profile.close();
    // The scripted answer to the file dialog that Apply profile opens. The action puts 150 into
    // the field and leaves the writing to Write All.
    m_prompts->fileNames = {profile.fileName()};
    Find<QAction>(m_form, "ApplyProfile1")->trigger();
    QCOMPARE(Find<TSpinEdit>(m_form, "startupangle")->Value(), 150);
    // The first round sets the value that the profile has already put there, so nothing changes
    // and the write still belongs to the profile. The second round sets 160, a change of the
    // user's own, and that ends the link to the profile.
    for (const int angle : {150, 160}) {
        Find<TSpinEdit>(m_form, "startupangle")->setValue(angle);
        m_prompts->confirmAnswers = {true};
        QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
        Find<QToolButton>(m_form, "Btn_Save")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    }
    QFile history(m_dir->filePath("history.jsonl"));
    QVERIFY(history.open(QIODevice::ReadOnly));
    // Each entry ends with a line break. Trimming the last one keeps split from returning an empty
    // piece at the end, which would make five lines out of four.
    const QList<QByteArray> lines = history.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        // Two writes give intent, outcome, intent, outcome. Even indexes are intents, and indexes
        // 0 and 1 belong to the write with the profile. A line without a profile key passes as an
        // empty name, since toString() gives an empty string for a missing value.
        QCOMPARE(line["record"].toString(), i % 2 == 0 ? "intent" : "outcome");
        QCOMPARE(line["profile"].toString(), i < 2 ? "shop angle" : "");
    }
}

void TestWindowEndToEnd::backupWrittenBack_data() {
    QTest::addColumn<QByteArray>("serialNumber"); // of the copy
    // The number of answers is also the number of questions expected. A copy of another serial
    // number is questioned once for that and once more by Write All, hence two; refusing the first
    // question ends it after one.
    QTest::addColumn<QList<bool>>("answers");     // to the questions asked, in turn
    QTest::addColumn<bool>("written");
    QTest::newRow("this controller's copy")
        << QByteArray("VT5M2024110701") << QList<bool>{true} << true;
    QTest::newRow("another controller's copy, refused")
        << QByteArray("VT5M2099999999") << QList<bool>{false} << false;
    QTest::newRow("another controller's copy, confirmed")
        << QByteArray("VT5M2099999999") << QList<bool>{true, true} << true;
}

// Backups writes a listed copy back to the controller through Write All's confirmation; a
// copy of another serial number only when confirmed. The write is recorded as a restore.
void TestWindowEndToEnd::backupWrittenBack() {
    QFETCH(QByteArray, serialNumber);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, written);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // Write 120 first, so the controller and the copy differ. The final angle then tells whether
    // the copy was written back: 90 if it was, 120 if not.
    Find<TSpinEdit>(m_form, "startupangle")->setValue(120);
    m_prompts->confirmAnswers = {true};
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    // The only copy, the read's, holds 90 degrees; it stands for another controller's if asked.
    const QString copy = m_dir->filePath("Temp/" + backups().first());
    settings::SettingsImage image;
    settings::LoadSettingsFile(QFile::encodeName(copy).toStdString(), image);
    // Puts the row's serial number over the one in the copy, at the place where the image keeps
    // it. Both numbers used in the rows are 14 bytes long, so nothing of the old one is left
    // behind it. For the first row the copy stays as it was.
    std::copy(serialNumber.begin(), serialNumber.end(),
              image.bytes.begin() + settings::serialNumber.offset);
    settings::SaveSettingsFile(QFile::encodeName(copy).toStdString(), image);

    // The Backups action opens a modal dialog and does not return until that is closed, so the
    // clicks inside it must be queued beforehand. The timer fires in the dialog's own event loop,
    // waits until the list is loaded and chooses the first row. A failed check in the lambda
    // leaves only the lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<BackupsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QTRY_VERIFY(!dialog->loading());
        dialog->view->selectRow(0);
        dialog->writeButton->click();
    });
    m_prompts->confirmAnswers = answers;
    // The first write has already asked one question, so the new ones are counted from here.
    const int asked = Count(*m_prompts, Kind::Confirm);
    Find<QAction>(m_form, "Backups1")->trigger();
    QCOMPARE(Count(*m_prompts, Kind::Confirm), asked + int(answers.size()));
    if (written) {
        QTRY_VERIFY_WITH_TIMEOUT(
            WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    }
    QCOMPARE(int(settings::Get(m_simulator->committedImage(), settings::startupAngle)),
             written ? 90 : 120);
    QFile history(m_dir->filePath("history.jsonl"));
    QVERIFY(history.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = history.readAll().trimmed().split('\n');
    // The first write left an intent and an outcome. A restore adds two more, and a refused one
    // adds none.
    QCOMPARE(lines.size(), written ? 4 : 2);
    // The last line of a restore names the copy it came from. Without a restore, the last line
    // belongs to the ordinary write and has no such entry, which reads as an empty string.
    QCOMPARE(QJsonDocument::fromJson(lines.last()).object()["restore"].toString(),
             written ? copy : QString());
}

// Closing the window, Read from file and Apply profile over changes not written yet ask first:
// closing offers Write All and closes once the write is confirmed.
void TestWindowEndToEnd::unwrittenChangesAsk_data() {
    QTest::addColumn<QString>("action"); // close, file, profile
    QTest::addColumn<bool>("changed");
    // An index into the buttons offered, whose meaning depends on the action. On closing, 0 is
    // Write All and 1 is Discard; for a file or a profile, 0 is Discard. With -1 no answer is
    // scripted.
    QTest::addColumn<int>("choice"); // the button chosen; -1: the box is cancelled
    QTest::addColumn<bool>("writeConfirmed");
    QTest::addColumn<bool>("goesOn"); // closed, loaded or applied
    QTest::newRow("close, nothing changed") << "close" << false << -1 << false << true;
    QTest::newRow("close, cancelled") << "close" << true << -1 << false << false;
    QTest::newRow("close, discarded") << "close" << true << 1 << false << true;
    QTest::newRow("close, written first") << "close" << true << 0 << true << true;
    QTest::newRow("close, write declined") << "close" << true << 0 << false << false;
    QTest::newRow("file, nothing changed") << "file" << false << -1 << false << true;
    QTest::newRow("file, cancelled") << "file" << true << -1 << false << false;
    QTest::newRow("file, discarded") << "file" << true << 0 << false << true;
    QTest::newRow("profile, nothing changed") << "profile" << false << -1 << false << true;
    QTest::newRow("profile, cancelled") << "profile" << true << -1 << false << false;
    QTest::newRow("profile, discarded") << "profile" << true << 0 << false << true;
}

void TestWindowEndToEnd::unwrittenChangesAsk() {
    QFETCH(QString, action);
    QFETCH(bool, changed);
    QFETCH(int, choice);
    QFETCH(bool, writeConfirmed);
    QFETCH(bool, goesOn);
    // The window has to be visible at first, because the closing rows judge the outcome by
    // isVisible().
    m_form->show();
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    auto* angle = Find<TSpinEdit>(m_form, "startupangle");
    if (changed) {
        angle->setValue(120);
    }
    // Forgets the prompts of the read, so the counts below start at zero.
    m_prompts->calls.clear();
    if (choice >= 0) {
        m_prompts->choices = {choice};
    }
    m_prompts->confirmAnswers = {writeConfirmed};
    settings::SettingsImage other = m_simulator->image();
    // Both prepared files hold 150 degrees, the controller 90 and the edited field 120. The three
    // numbers differ, so the value found at the end says whether the file was taken over, the edit
    // was kept or the controller was written.
    settings::Set(other, settings::startupAngle, 150);
    settings::SaveSettingsFile(QFile::encodeName(m_dir->filePath("other.can")).toStdString(),
                               other);
    QFile profile(m_dir->filePath("other.profile"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("[profile]\nname = other\n[settings]\nstartupAngle = 150\n");
    profile.close();
    m_prompts->fileNames = {
        m_dir->filePath("other." + QString(action == "file" ? "can" : "profile"))};

    if (action == "close") {
        m_form->close();
    } else {
        Find<QAction>(m_form, action == "file" ? "ReadFille1" : "ApplyProfile1")->trigger();
    }
    QCOMPARE(Count(*m_prompts, Kind::Choose), changed ? 1 : 0);
    if (changed) {
        // Looks for the first question in the record instead of the last call, because further
        // prompts can follow it, such as Write All's own confirmation.
        const auto question = std::find_if(m_prompts->calls.begin(), m_prompts->calls.end(),
                                           [](const auto& c) { return c.kind == Kind::Choose; });
        QCOMPARE(question->details, action == "close" ? QStringLiteral("Write All|Discard|Cancel")
                                                      : QStringLiteral("Discard|Cancel"));
        QVERIFY2(question->text.startsWith("1 field changed is not written"),
                 qPrintable(question->text));
    }
    if (action == "close") {
        // In the row that writes first, the window closes after the write is confirmed, so this
        // has to wait. In the rows where the window stays open the condition holds at once; the
        // pause and the second check would catch a window that closes a little later.
        QTRY_COMPARE_WITH_TIMEOUT(m_form->isVisible(), !goesOn, 10000);
        QTest::qWait(100);
        QCOMPARE(m_form->isVisible(), !goesOn);
        QCOMPARE(int(settings::Get(m_simulator->committedImage(), settings::startupAngle)),
                 writeConfirmed ? 120 : 90);
        return;
    }
    // The file dialog comes after the question, so a cancelled question must leave no OpenFile
    // call. The field then still holds the user's 120.
    QCOMPARE(Count(*m_prompts, Kind::OpenFile), goesOn ? 1 : 0);
    QCOMPARE(angle->Value(), goesOn ? 150 : 120);
}

void TestWindowEndToEnd::writeAllAnsweredNoSendsNothing() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // 5 is lower than the level before it and would be raised by a write. That it still reads 5 at
    // the end shows that a refused confirmation leaves the fields alone.
    Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")->setValue(5);
    const std::size_t received = m_simulator->receivedFrames().size();
    m_prompts->confirmAnswers = {false};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QCOMPARE(m_prompts->calls.last().kind, Kind::Confirm);
    QCOMPARE(m_prompts->calls.last().text,
             QStringLiteral("Will write set to controller\r\n are you sure?"));
    QVERIFY(!m_simulator->waitForFrames(received + 1, 300ms));
    QCOMPARE(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_57")->Value(), 5);
}

void TestWindowEndToEnd::badWheelSizeSendsNothing() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // setEditText accepts text that is not in the list, so the bad value gets as far as Write All,
    // which has to turn it into a number.
    Find<TComboBox>(m_form, "rimzise_inch")->setEditText("abc");
    const std::size_t received = m_simulator->receivedFrames().size();
    // Yes is scripted, so a refusal can't be what stops the write; the text that is no number must
    // do it.
    m_prompts->confirmAnswers = {true};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QCOMPARE(m_prompts->calls.last().kind, Kind::Error);
    QCOMPARE(m_prompts->calls.last().text,
             QStringLiteral("'abc' is not a valid floating point value."));
    QVERIFY(!m_simulator->waitForFrames(received + 1, 300ms));
}

void TestWindowEndToEnd::offlineControllerRefusesReadAll() {
    sim::Options options;
    options.controllerOnline = false;
    startSimulator(options);
    // Clicks Open directly instead of calling openAndWaitForLink, which would wait in vain for the
    // second lamp to turn green.
    Find<QToolButton>(m_form, "Btn_Open")->click();
    QTRY_VERIFY_WITH_TIMEOUT(WindowProbe::session(*m_form).status().debuggerLinked, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(Find<TShape>(m_form, "Shape1")->brushColor(), QColor(0, 255, 0),
                              2000);
    QCOMPARE(Find<TShape>(m_form, "Shape2")->brushColor(), QColor(192, 192, 192));
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Save")->isEnabled());
    // Even were the button clicked: the warning, in English whatever the language, and nothing
    // sent.
    m_state->languageFlag = 1;
    const std::size_t received = m_simulator->receivedFrames().size();
    // Calls the handler itself, since click() on a disabled button does nothing. This reaches the
    // check inside the handler, which stands behind the disabled button as a second barrier.
    m_form->Btn_ReadClick();
    QCOMPARE(m_prompts->calls.last().text,
             QStringLiteral("Debugger disconnect or controller is off-line"));
    QCOMPARE(m_prompts->calls.last().title, QStringLiteral("Warring"));
    QVERIFY(!m_simulator->waitForFrames(received + 1, 200ms));
}

void TestWindowEndToEnd::missingResponseMakesNoBackup() {
    sim::Options options;
    // The simulator leaves out its answer for object 0x6010. The read then stops at 8 responses,
    // one short of the nine at which a read counts as finished.
    options.missingObject = 0x6010;
    startSimulator(options);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    Find<QToolButton>(m_form, "Btn_Read")->click();
    QTRY_COMPARE_WITH_TIMEOUT(WindowProbe::session(*m_form).readCounter(), 8, 5000);
    QTest::qWait(600); // a few supervision ticks
    // The count must stay where it was through several ticks. With the read unfinished there is no
    // notice, no copy and no settingsRead, so nothing permits a write of half-read settings.
    QCOMPARE(WindowProbe::session(*m_form).readCounter(), 8);
    QVERIFY(backups().isEmpty());
    QCOMPARE(Count(*m_prompts, Kind::Information), 0);
    QVERIFY(!m_state->settingsRead);
}

void TestWindowEndToEnd::unplugWarnsOnceAndReopens() {
    sim::Options options;
    // The limit is counted in bytes and not in frames, so the line can break inside a frame. The
    // window has to notice the loss and drop what it has received so far.
    options.hangUpAfterBytes = 200; // in the middle of the read's answer
    startSimulator(options);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    Find<QToolButton>(m_form, "Btn_Read")->click();
    QTRY_COMPARE_WITH_TIMEOUT(Count(*m_prompts, Kind::Warning), 1, 5000);
    QCOMPARE(m_prompts->calls.last().text, QStringLiteral("Debugger was removed"));
    QVERIFY(!WindowProbe::port(*m_form).isOpen());
    QVERIFY(Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
    QVERIFY(!m_state->settingsRead);
    // Gives the window a second in which it could repeat the warning for the same loss.
    QTest::qWait(1000);
    QCOMPARE(Count(*m_prompts, Kind::Warning), 1);
    QTRY_COMPARE_WITH_TIMEOUT(Find<TShape>(m_form, "Shape1")->brushColor(), QColor(192, 192, 192),
                              2000);

    // Plugged in again: Open Port works and a read completes.
    startSimulator();
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // The one copy comes from the second read; the interrupted one left none. The earlier read
    // brought no notice either, which is why readAll can still wait for a first one.
    QCOMPARE(backups().size(), 1);
}

// Close Port lets the port go at once: nothing is linked any more, no warning comes, and Open
// Port opens it anew.
void TestWindowEndToEnd::closePortReleasesAndReopens() {
    QVERIFY(!Find<QAction>(m_form, "ClosePort1")->isEnabled());
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(m_state->settingsRead);
    QVERIFY(Find<QAction>(m_form, "ClosePort1")->isEnabled());
    QVERIFY(!Find<QAction>(m_form, "OpenPort1")->isEnabled());
    // Empties the record, so the later check can ask for no prompts at all after the port was
    // closed.
    m_prompts->calls.clear();

    // The checks that follow do not wait, so closing must have finished by the time trigger()
    // returns.
    Find<QAction>(m_form, "ClosePort1")->trigger();
    QVERIFY(!WindowProbe::port(*m_form).isOpen());
    QVERIFY(Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
    QVERIFY(Find<QAction>(m_form, "OpenPort1")->isEnabled());
    QVERIFY(!Find<QAction>(m_form, "ClosePort1")->isEnabled());
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Save")->isEnabled());
    // Closing also withdraws the finished read. What is connected when the port is opened next may
    // be another controller, so a write then needs a new Read All.
    QVERIFY(!m_state->settingsRead);
    QVERIFY2(WindowProbe::status(*m_form).port->text().endsWith(": closed"),
             qPrintable(WindowProbe::status(*m_form).port->text()));
    QCOMPARE(WindowProbe::status(*m_form).message->text(), QStringLiteral("Port closed"));
    // The simulator goes on sending status frames; none reaches the window.
    QTest::qWait(600);
    QCOMPARE(Find<TShape>(m_form, "Shape1")->brushColor(), QColor(192, 192, 192));
    QCOMPARE(Find<TShape>(m_form, "Shape2")->brushColor(), QColor(192, 192, 192));
    QVERIFY(m_prompts->calls.isEmpty());

    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Find<QAction>(m_form, "ClosePort1")->isEnabled());
}

void TestWindowEndToEnd::openFailureWarns() {
    // Replaces the resolver that makeWindow installed, for this window only, with a path that does
    // not exist.
    m_form->setPortResolver([](qint32) { return QStringLiteral("/nonexistent/ttyX"); });
    m_state->languageFlag = 1;
    Find<QToolButton>(m_form, "Btn_Open")->click();
    QCOMPARE(m_prompts->calls.last().text, QString::fromUtf8(" 串口打开错误"));
    QCOMPARE(m_prompts->calls.last().title, QString::fromUtf8("警告"));
    // Below the message: why, and what to do.
    const QString informative = m_prompts->calls.last().informative;
    QVERIFY2(informative.startsWith("There is no device /nonexistent/ttyX.\n"),
             qPrintable(informative));
    QVERIFY(Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
    QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
}

// No resolver of the test's own: the configured port is looked up in [Ports] of eBikeSet.ini.
void TestWindowEndToEnd::portMappedThroughIniOpens() {
    // Written before the window is made. Port=40 selects the key COM40, and its entry gives the
    // path of the simulator's terminal.
    QFile ini(m_dir->filePath("eBikeSet.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Uart]\r\nPort=40\r\n[Ports]\r\nCOM40=%1\r\n")
                  .arg(QString::fromStdString(m_simulator->devicePath()))
                  .toUtf8());
    ini.close();
    // Does by hand what makeWindow does, but without setPortResolver, since a resolver would
    // bypass the lookup that is tested here. The old window again goes before its state and
    // prompts.
    m_form.reset();
    m_state = std::make_unique<AppState>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
    openAndWaitForLink();
    QCOMPARE(WindowProbe::port(*m_form).CommName,
             QString::fromStdString(m_simulator->devicePath()));
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestWindowEndToEnd::fileRoundTripIntoFreshWindow() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // A copy and not a reference, because makeWindow below destroys the session that it came from.
    const settings::SettingsImage read = WindowProbe::session(*m_form).image();
    // Given without an extension; the window adds .can, so the file to look for is bike.can.
    m_prompts->fileNames = {m_dir->filePath("bike")};
    Find<QAction>(m_form, "Savetofile1")->trigger();
    QVERIFY(QFile::exists(m_dir->filePath("bike.can")));
    // The save's own outcome, not the read's.
    QCOMPARE(WindowProbe::status(*m_form).message->text(),
             "Saved to " + m_dir->filePath("bike.can"));

    // A new window with an empty state and no port open, so what it shows afterwards can only come
    // from the file.
    makeWindow();
    m_prompts->fileNames = {m_dir->filePath("bike.can")};
    Find<QAction>(m_form, "ReadFille1")->trigger();
    QVERIFY(WindowProbe::session(*m_form).image() == read);
    QVERIFY(!m_state->settingsRead); // loading does not allow a write by itself
    QCOMPARE(Find<QLineEdit>(m_form, "info_model")->text(), QStringLiteral("VT-500M"));
    QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->currentText(), QStringLiteral("27.5"));
    QCOMPARE(Find<TSpinEdit>(m_form, "rimzise_mm")->Value(), 2200);
    // The decimal sign follows the system's locale, so the text is 12.50 on one machine and 12,50
    // on another.
    QCOMPARE(Find<QLineEdit>(m_form, "motor_rr_d22_d23")->text(),
             QStringLiteral("12") + QLocale().decimalPoint() + "50");
}

void TestWindowEndToEnd::fileFailuresChangeNothing_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("load short file") << false << "short.can"
                                     << "Read beyond end of file.";
    QTest::newRow("load missing folder") << false << "nofolder/x.can"
                                         << "Invalid filename.";
    QTest::newRow("save into missing folder") << true << "nofolder/x.can"
                                              << "Invalid filename.";
    QTest::newRow("save over read-only file") << true << "ro.can"
                                              << "File access denied.";
}

void TestWindowEndToEnd::fileFailuresChangeNothing() {
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Both files are made for every row, whichever of them the row uses. The bytes are 0x01 here,
    // 0x33 in the read-only file and 0x21 in the image, so a stray copy from one to another would
    // show.
    QFile shortFile(m_dir->filePath("short.can"));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, '\x01'));
    shortFile.close();
    const QByteArray readOnly(465, '\x33');
    QFile ro(m_dir->filePath("ro.can"));
    QVERIFY(ro.open(QIODevice::WriteOnly));
    ro.write(readOnly);
    ro.close();
    // Without write permission the save over this file has to fail. Its contents are read back at
    // the end to show that the attempt did not shorten or change it.
    QVERIFY(QFile::setPermissions(ro.fileName(),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    WindowProbe::session(*m_form).image().bytes.fill(0x21);
    const settings::SettingsImage image = WindowProbe::session(*m_form).image();
    // A value that exists in the field alone and was not taken from the image. A window that
    // refreshed itself after the failed command would lose it.
    Find<TSpinEdit>(m_form, "speedlimit")->setValue(42);
    m_prompts->fileNames = {m_dir->filePath(name)};
    (save ? Find<QAction>(m_form, "Savetofile1") : Find<QAction>(m_form, "ReadFille1"))->trigger();

    QCOMPARE(m_prompts->calls.last().kind, Kind::Error);
    QCOMPARE(m_prompts->calls.last().text, message);
    QCOMPARE(WindowProbe::status(*m_form).message->text(),
             (save ? "Not saved to " : "Not read: ") + m_dir->filePath(name));
    QVERIFY(WindowProbe::session(*m_form).image() == image);
    QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->Value(), 42);
    QVERIFY(!m_state->settingsRead);
    QFile check(ro.fileName());
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), readOnly);
}

void TestWindowEndToEnd::saveAppendsExtensionOnlyWhenMissing() {
    m_state->blockFilled.fill(true); // as after a read
    // Three answers for the three saves below, used in turn. abc becomes abc.can, while def.can
    // and ghi.CAN keep their names, so an extension in capitals counts as present.
    m_prompts->fileNames = {m_dir->filePath("abc"), m_dir->filePath("def.can"),
                            m_dir->filePath("ghi.CAN")};
    for (int i = 0; i < 3; ++i) {
        Find<QAction>(m_form, "Savetofile1")->trigger();
    }
    QCOMPARE(QDir(m_dir->path()).entryList({"*.can", "*.CAN"}, QDir::Files, QDir::Name),
             (QStringList{"abc.can", "def.can", "ghi.CAN"}));
    // No read took place in this test: the save itself set settingsRead, because every block was
    // marked as filled. When a block is not filled, as in
    // readOfAnotherControllerCountsOnlyItsBlocks, a save does not lift the refusal.
    QVERIFY(m_state->settingsRead);
}

// Save to file proposes <model>_<serial>_<date>.can in the folder last used and says where it
// saved; that folder is where the next file command starts.
void TestWindowEndToEnd::saveProposesNameInLastFolder() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(WindowProbe::status(*m_form).message->text().startsWith("Automatic copy: "));
    QVERIFY(QDir(m_dir->path()).mkpath("bikes") && QDir(m_dir->path()).mkpath("shop"));
    // Sets the remembered folder directly, so the proposal below can be told apart from the folder
    // the window works in.
    portconfig::WriteLastFolder(m_dir->path(), m_dir->filePath("bikes"));

    m_prompts->fileNames = {m_dir->filePath("shop/mine.can")};
    Find<QAction>(m_form, "Savetofile1")->trigger();
    QCOMPARE(m_prompts->calls.last().kind, Kind::SaveFile);
    // The proposal uses the remembered folder bikes although the user then answers with shop.
    // Model and serial number come from the settings just read.
    QCOMPARE(m_prompts->calls.last().start,
             m_dir->filePath("bikes/VT-500M_VT5M2024110701_" +
                             QDate::currentDate().toString("yyyyMMdd") + ".can"));
    QVERIFY(QFile::exists(m_dir->filePath("shop/mine.can")));
    QCOMPARE(WindowProbe::status(*m_form).message->text(),
             "Saved to " + m_dir->filePath("shop/mine.can"));
    // The folder of the file actually saved replaces the one proposed. The next command, Read from
    // file, starts in that folder with no file name attached.
    QCOMPARE(portconfig::ReadLastFolder(m_dir->path()), m_dir->filePath("shop"));

    m_prompts->fileNames = {m_dir->filePath("shop/mine.can")};
    Find<QAction>(m_form, "ReadFille1")->trigger();
    QCOMPARE(m_prompts->calls.last().kind, Kind::OpenFile);
    QCOMPARE(m_prompts->calls.last().start, m_dir->filePath("shop"));

    // A folder that is gone: the dialog starts in one that exists.
    QVERIFY(QDir(m_dir->filePath("shop")).removeRecursively());
    Find<QAction>(m_form, "Savetofile1")->trigger(); // cancelled
    // The proposal is a file path, so its parent is what has to exist. Which folder the window
    // falls back to is left open.
    const QString start = QFileInfo(m_prompts->calls.last().start).absolutePath();
    QVERIFY2(QFileInfo(start).isDir(), qPrintable(start));
}

void TestWindowEndToEnd::verifyAfterWriteAll_data() {
    QTest::addColumn<int>("ignoredObject"); // the controller drops the write of this block
    QTest::addColumn<bool>("readBackMissesSystemBlock");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("named"); // in the warning, by caption and row
    QTest::newRow("controller takes everything") << 0 << false << false << "Verified"
                                                 << "";
    QTest::newRow("speed limit dropped") << 0x3203 << false << false << "Verification failed"
                                         << "Speed limit(km/h): written";
    QTest::newRow("startup angle dropped") << 0x62D9 << false << false << "Verification failed"
                                           << "Startup Angle(60-180 Degree): written";
    QTest::newRow("assist block dropped") << 0x6010 << false << false << "Verification failed"
                                          << "Acceleration(1-8) 1: written";
    QTest::newRow("system block dropped") << 0x6011 << false << false << "Verification failed"
                                          << "Speed Limit(%) 1: written";
    QTest::newRow("system block dropped, Chinese")
        << 0x6011 << false << true << QString::fromUtf8("校验失败")
        << QString::fromUtf8("速度分档(%) 1：写入");
    // The image still holds the written bytes: only a read-back of every object may compare.
    QTest::newRow("read-back misses the system block")
        << 0 << true << false
        << "not verified: the read-back did not complete within 10 s: missing "
        << "missing systemBlock (0x6011)";
}

// With the option on, Write All reads everything back once the debugger is quiet and says
// whether the controller holds what was written.
void TestWindowEndToEnd::verifyAfterWriteAll() {
    QFETCH(int, ignoredObject);
    QFETCH(bool, readBackMissesSystemBlock);
    QFETCH(bool, chinese);
    QFETCH(QString, status);
    QFETCH(QString, named);
    sim::Options options;
    if (ignoredObject != 0) {
        // 0 in the row means that no write is dropped, so the option is set for the other rows
        // only.
        options.ignoreWriteObject = std::uint16_t(ignoredObject);
    }
    if (readBackMissesSystemBlock) {
        // The repeats of 0x6010 fill the place of the missing 0x6011, so a read-back judged by the
        // number of responses alone would look complete. The faults begin after the commit;
        // otherwise the first Read All would already suffer from them.
        options.missingObject = 0x6011;
        options.repeatedObject = 0x6010;
        options.repeatTimes = 3; // nine responses all the same
        options.faultsOnlyAfterCommit = true;
    }
    startSimulator(options);
    makeWindow();
    QVERIFY(!Find<QAction>(m_form, "VerifyAfterWrite1")->isChecked()); // off unless chosen
    // The choice is stored in the ini file as soon as it is made. The next makeWindow works in the
    // same folder and has to pick it up from there.
    Find<QAction>(m_form, "VerifyAfterWrite1")->trigger();
    QCOMPARE(platform::ReadProfileString(m_dir->filePath("eBikeSet.ini"), "Options", "Verify"),
             QStringLiteral("1"));
    makeWindow(); // the choice is remembered
    QVERIFY(Find<QAction>(m_form, "VerifyAfterWrite1")->isChecked());
    if (chinese) {
        Find<QAction>(m_form, "EnglishChinese1")->trigger();
    }

    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // One change in each written block; all of them below their maximum, level 1 of the columns
    // being one no level pass lowers.
    const auto bump = [](TSpinEdit* field) { field->setValue(field->Value() + 1); };
    // The four fields lie in four blocks: 0x3203, 0x62D9, 0x6010 and 0x6011. Whichever write the
    // simulator drops, one changed value is missing on reading back, and the warning must name
    // that field.
    bump(Find<TSpinEdit>(m_form, "speedlimit"));
    bump(Find<TSpinEdit>(m_form, "startupangle"));
    bump(Find<TSpinEdit>(m_form, "SpinEdit_6010_1"));
    bump(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_49"));
    m_prompts->confirmAnswers = {true};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    // The warning for a failed verification is counted from here, so earlier prompts do not
    // matter.
    const int warningsBefore = Count(*m_prompts, Kind::Warning);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    if (named.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(WindowProbe::status(*m_form).message->text(), status, 10000);
        QCOMPARE(Count(*m_prompts, Kind::Warning), warningsBefore);
    } else {
        // Waits 15 s, longer than the 10 s after which the window gives up an incomplete
        // read-back. With a shorter wait the last row would fail before the warning could come.
        QTRY_VERIFY2_WITH_TIMEOUT(Count(*m_prompts, Kind::Warning) == warningsBefore + 1,
                                  qPrintable(WindowProbe::status(*m_form).message->text()), 15000);
        const QString text = m_prompts->calls.last().text;
        QVERIFY2(text.contains(named), qPrintable(text));
        QVERIFY2(WindowProbe::status(*m_form).message->text().contains(status),
                 qPrintable(WindowProbe::status(*m_form).message->text()));
    }
    QCOMPARE(backups().size(), 1); // the read-back makes no second copy
}

// The line is lost in the middle of Write All: the window says which blocks went out and that
// the commit did not, keeps the change marks and wants a new Read All.
void TestWindowEndToEnd::interruptedWriteTellsWhatWasSent() {
    sim::Options options;
    // The line goes dead during the block writes, before the commit could follow them.
    options.hangUpAfterWrites = 2;
    startSimulator(options);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // The state to compare with at the end. Blocks take effect with the commit, so those that did
    // arrive must not show up in the committed image.
    const settings::SettingsImage before = m_simulator->committedImage();
    Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_53")
        ->setValue(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_53")->Value() + 1);
    QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("1 field changed"));
    m_prompts->confirmAnswers = {true};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("Write All stopped"), 5000);
    const QString status = WindowProbe::status(*m_form).message->text();
    QVERIFY2(status.contains("the debugger was removed; sent: speedWheelBlock (0x3203)") &&
                 status.contains("the commit was not sent"),
             qPrintable(status));
    QVERIFY(!status.contains("written and committed"));
    // The mark stays because the edit has not reached the controller, and settingsRead is
    // withdrawn so that the next write starts from a new read.
    QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("1 field changed"));
    QVERIFY(!m_state->settingsRead);
    QVERIFY(m_simulator->committedImage() == before);

    QFile history(m_dir->filePath("history.jsonl"));
    QVERIFY(history.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = history.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2); // the intent and the outcome
    const QJsonObject entry = QJsonDocument::fromJson(lines.last()).object();
    // The outcome is recorded for a failed write as well. It names the copy made by the read as
    // the state before the write; nothing had changed since, so no further copy was needed.
    QCOMPARE(entry["outcome"].toString(), QStringLiteral("failed"));
    QCOMPARE(entry["commitSent"].toBool(), false);
    QCOMPARE(entry["before"].toString(), m_dir->filePath("Temp/" + backups().first()));
}

// Write All's details compare with what the controller holds, not with a file the window shows:
// after writing 32 km/h and opening the earlier copy (25 km/h), they list 32 -> 25 and name
// the controller and the file.
void TestWindowEndToEnd::confirmationComparesWithTheController() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());
    // The path is taken before anything is written, while the read's copy with 25 km/h is the only
    // one.
    const QString copy = m_dir->filePath("Temp/" + backups().first());
    Find<TSpinEdit>(m_form, "speedlimit")->setValue(32);
    m_prompts->confirmAnswers = {true};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    // Can be checked right after the click, since the confirmation is recorded with its details
    // while the click is handled. Here the controller's value still equals the one that was read.
    QVERIFY2(m_prompts->calls.last().details.contains(
                 QString::fromUtf8("Speed limit(km/h): 25.00 km/h \u2192 32.00 km/h")),
             qPrintable(m_prompts->calls.last().details));
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    QCOMPARE(WindowProbe::status(*m_form).changes->text(), QString()); // written: no marks left

    // Opens the copy through the probe, without a file dialog. The window then shows 25 km/h while
    // the controller holds 32.
    WindowProbe::openSettingsFile(*m_form, QFile::encodeName(copy).toStdString());
    QVERIFY(WindowProbe::status(*m_form).message->text().contains(QDir::toNativeSeparators(copy)));
    QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->Value(), 25);
    // Saves the loaded settings under another name in between. The details must still name the
    // file that was opened and compare with the controller, so the save may change neither.
    m_prompts->fileNames = {m_dir->filePath("again.can")};
    Find<QAction>(m_form, "Savetofile1")->trigger();
    // The answer is No because only the text of the question matters here; the controller keeps
    // its 32 km/h.
    m_prompts->confirmAnswers = {false};
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    const QString details = m_prompts->calls.last().details;
    QVERIFY2(details.startsWith("Controller: model VT-500M, serial number VT5M2024110701, "
                                "hardware HW-V2.1, software "),
             qPrintable(details));
    QVERIFY2(details.contains("The window shows the file " + QDir::toNativeSeparators(copy)),
             qPrintable(details));
    QVERIFY2(details.contains(QString::fromUtf8("Speed limit(km/h): 32.00 km/h \u2192 25.00 km/h")),
             qPrintable(details));
}

// A read of a second controller that misses a block leaves the first one's block in the image;
// it must not count, so Write All stays refused even after Save to file.
void TestWindowEndToEnd::readOfAnotherControllerCountsOnlyItsBlocks() {
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    readAll();
    QVERIFY(!QTest::currentTestFailed());

    // Bike B: nine responses, its system block never among them.
    sim::Options options;
    options.missingObject = 0x6011;
    options.repeatedObject = 0x6010;
    options.repeatTimes = 3;
    m_simulator->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(Count(*m_prompts, Kind::Warning), 1, 5000); // removed
    // Waits for the lamp to go grey before the second simulator starts. Otherwise
    // openAndWaitForLink could take the green left over from the first controller for a link to
    // the second.
    QTRY_COMPARE_WITH_TIMEOUT(Find<TShape>(m_form, "Shape1")->brushColor(), QColor(192, 192, 192),
                              2000);
    startSimulator(options);
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    Find<QToolButton>(m_form, "Btn_Read")->click();
    // Waits for the second notice, as the first controller's is still in the record. The notice
    // comes despite the missing block, because the repeats make up the number of responses.
    QTRY_VERIFY_WITH_TIMEOUT(Count(*m_prompts, Kind::Information) == 2, 10000);
    m_prompts->fileNames = {m_dir->filePath("b.can")};
    Find<QAction>(m_form, "Savetofile1")->trigger();
    const std::size_t received = m_simulator->receivedFrames().size();
    m_prompts->confirmAnswers = {true};
    // The button is enabled here, so it is the check behind the click that refuses the write, with
    // the same kind of warning as for settings that were not read.
    QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form, "Btn_Save")->isEnabled(), 5000);
    Find<QToolButton>(m_form, "Btn_Save")->click();
    QCOMPARE(m_prompts->calls.last().kind, Kind::Warning);
    QCOMPARE(m_prompts->calls.last().text, QStringLiteral("Read all frist"));
    QVERIFY(!m_simulator->waitForFrames(received + 1, 300ms));
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header, and it must come after the
// class.
QTEST_MAIN(TestWindowEndToEnd)
#include "tst_window_e2e.moc"

// Read All, an edit, Write All and Save to file from the keyboard alone: F5, Tab to the field,
// typing, Tab to the Write All button and Space, Ctrl+S.
void TestWindowEndToEnd::keyboardOnly() {
    // Key events and focusWidget() depend on an active window, so the window is shown and
    // activated, and the test waits for that before it sends any key.
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    openAndWaitForLink();
    QVERIFY(!QTest::currentTestFailed());
    // Tab until `target` (or the editor inside it) has the focus.
    const auto tabTo = [this](QWidget* target) {
        // Looks at the focus before pressing Tab, so a widget that already has it costs no key.
        // The limit of 200 turns a target outside the tab order into a failure instead of an
        // endless loop.
        for (int i = 0; i < 200; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (focused != nullptr && (focused == target || target->isAncestorOf(focused))) {
                return true;
            }
            // Tab goes to the widget with the focus, as from a real keyboard, or to the window
            // while nothing has it yet.
            QTest::keyClick(focused != nullptr ? focused : m_form.get(), Qt::Key_Tab);
        }
        return false;
    };

    QTest::keyClick(m_form.get(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(Count(*m_prompts, Kind::Information) == 1, 10000);

    auto* speed = Find<TSpinEdit>(m_form, "speedlimit");
    QVERIFY(tabTo(speed));
    // Selects the 25 that was read, so that typing gives 30 and not a mixture of both numbers. The
    // keys go to the focused widget, which may be the editor inside the spin box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "30");
    QCOMPARE(speed->Value(), 30);
    QCOMPARE(WindowProbe::status(*m_form).changes->text(), QStringLiteral("1 field changed"));

    m_prompts->confirmAnswers = {true};
    auto* write = Find<QToolButton>(m_form, "Btn_Save");
    QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), 5000);
    // Reaches the button by Tab after it has been enabled, since a disabled widget is passed over
    // in the tab order. Space then presses it like a click.
    QVERIFY(tabTo(write));
    QTest::keyClick(write, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(
        WindowProbe::status(*m_form).message->text().startsWith("4 blocks written"), 5000);
    // SpeedLimitKmh returns an optional, so the comparison with a filled one also fails if the
    // stored value has no km/h form.
    QCOMPARE(
        settings::SpeedLimitKmh(settings::Get(m_simulator->committedImage(), settings::speedLimit)),
        std::optional<int>(30));

    const QString file = m_dir->filePath("keyboard.can");
    m_prompts->fileNames = {file};
    // Sent to whatever has the focus after the write, so the shortcut must work from there and not
    // only from the window itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 2000);
    QCOMPARE(WindowProbe::status(*m_form).message->text(), QStringLiteral("Saved to %1").arg(file));
}
