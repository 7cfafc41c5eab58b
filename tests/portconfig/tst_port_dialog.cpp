/*
 * Checks a dialog that picks a serial port number: what it shows, what it stores in a settings
 * file, and when it refuses to store. A test row usually writes a settings file into a fresh
 * temporary folder, builds the dialog with recorded prompts and a supplied port list, drives its
 * widgets by object name, then compares the file byte for byte. The folder is shared state,
 * created before a row and dropped after it, so no row sees another's file. Two tests differ in
 * their route: one runs the modal entry point and acts from inside its event loop, the other takes
 * the system's own port list with a pseudo terminal behind it.
 */
#include "platform/file_attributes.h"
#include "platform/port_map.h"
#include "platform/widgets/prompts.h"
#include "portconfig/port_dialog.h"
#include "portconfig/port_settings.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <pty.h>
#include <sys/xattr.h>
#include <unistd.h>

using platform::Prompts;

using namespace portconfig;
using Kind = ScriptedPrompts::Kind;

using testsupport::Find;

namespace {

// The scripted prompts, plus the window that owned each box.
class OwnedPrompts final : public Prompts {
  public:
    // Does the recording of kind, text and title and supplies the answers. It is public so that
    // tests can read script.calls next to owners.
    ScriptedPrompts script;
    // Filled in the order the prompts were raised, so the first owner belongs to the first
    // recorded call. An override that did not append would shift the two lists against each other.
    QList<QWidget*> owners;

    // Like the other overrides, notes the owner and then hands everything on unchanged, including
    // any return value. Tests use this class instead of plain ScriptedPrompts when the box must
    // belong to the dialog itself.
    void warning(QWidget* owner, const QString& text, const QString& title,
                 const QString& informative = {}) override {
        owners.append(owner);
        script.warning(owner, text, title, informative);
    }
    void information(QWidget* owner, const QString& text, const QString& title) override {
        owners.append(owner);
        script.information(owner, text, title);
    }
    bool confirm(QWidget* owner, const QString& question, const QString& details) override {
        owners.append(owner);
        return script.confirm(owner, question, details);
    }
    QString saveFileName(QWidget* owner, const QString& filter, const QString& proposed) override {
        owners.append(owner);
        return script.saveFileName(owner, filter, proposed);
    }
    QString openFileName(QWidget* owner, const QString& filter, const QString& folder) override {
        owners.append(owner);
        return script.openFileName(owner, filter, folder);
    }
    int choose(QWidget* owner, const QString& question, const QString& title,
               const QStringList& buttons, int cancel) override {
        owners.append(owner);
        return script.choose(owner, question, title, buttons, cancel);
    }
    std::optional<QString> text(QWidget* owner, const QString& label, const QString& title,
                                const QString& proposed) override {
        owners.append(owner);
        return script.text(owner, label, title, proposed);
    }
    std::optional<QStringList> fields(QWidget* owner, const QString& title,
                                      const QStringList& labels,
                                      const QStringList& values) override {
        owners.append(owner);
        return script.fields(owner, title, labels, values);
    }
    void errorBox(QWidget* owner, const QString& message) override {
        owners.append(owner);
        script.errorBox(owner, message);
    }
};

// Derives both device and description from the name, so a test can work out the expected text:
// "COM17" gives the device "/dev/fake/com17" and the description "Adapter COM17". The order and
// duplicates of the names are kept, and the stable name is not set here.
QList<platform::PortInfo> FakePorts(const QStringList& names) {
    QList<platform::PortInfo> ports;
    for (const QString& name : names) {
        ports.append({name, "/dev/fake/" + name.toLower(), "Adapter " + name});
    }
    return ports;
}

} // namespace

// Qt Test calls initTestCase once, then for each data row init, the test and cleanup. A slot
// ending in _data supplies the rows of the slot with the same name, and the column names there
// must match the QFETCH variables.
class TestPortDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set once by initTestCase and read by menuCommandHidesFile, which skips itself when it is
    // false.
    bool m_xattrs = false;

    // Needs m_dir, so it can only be called between init and the end of cleanup.
    QString iniPath() const { return PortSettingsPath(m_dir->path()); }

    // Replaces the whole file. A short write counts as failure, and the file is closed on return,
    // so a dialog built afterwards reads the full content.
    bool writeIni(const QByteArray& content) {
        QFile f(iniPath());
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

    QByteArray readIni() const {
        QFile f(iniPath());
        // The marker keeps a file that cannot be opened apart from one that is empty, and lets
        // tests compare both cases with a plain QCOMPARE.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Shows the dialog as the user would see it, with no ports listed, and types text.
    static void typeInto(TF_UartSet& dialog, const QString& text) {
        // Sends one key event per character, so completion in the field gets its chance after each
        // of them. setEditText would set the text in one step and not exercise that. The keys add
        // to whatever the field already holds.
        QTest::keyClicks(Find<QComboBox>(&dialog, "ComboBox1")->lineEdit(), text);
    }

  private slots:
    void initTestCase() {
        // Beside the test binary: a tmpfs /tmp may not take the extended attribute of hidden.
        const QString probeDir = QCoreApplication::applicationDirPath() + "/portdlg-XXXXXX";
        QTemporaryDir probe(probeDir);
        QVERIFY(probe.isValid());
        // The same encoded name has to serve both QFile and the raw system call, which takes bytes
        // rather than a QString.
        const QByteArray path = QFile::encodeName(probe.filePath("probe"));
        QFile f(QString::fromLocal8Bit(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The length 3 covers "0x0" without its terminating zero, and flags 0 allows creating or
        // replacing the attribute. A failure here is not a test failure: it only turns off the
        // test that needs attributes.
        m_xattrs = ::setxattr(path.constData(), "user.DOSATTRIB", "0x0", 3, 0) == 0;
    }

    void init() {
        // Assigning a new object gives every row, not just every test function, an empty folder
        // with no settings file.
        m_dir = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                                "/portdlg-XXXXXX");
        QVERIFY(m_dir->isValid());
    }
    void cleanup() {
        // Undoes the read-only mode set by unwritableFileKeepsDialogOpen, even when that test
        // stopped at a failed check. The result is ignored because many rows leave no file behind.
        // It must come before the reset, since iniPath reads m_dir.
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        m_dir.reset();
    }

    void designedLook() {
        ScriptedPrompts prompts;
        // An empty list keeps the checks independent of the serial ports of the machine running
        // them.
        TF_UartSet dialog(prompts, m_dir->path(), [] { return QList<platform::PortInfo>(); });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Uart port set"));
        QCOMPARE(Find<QGroupBox>(&dialog, "GroupBox2")->title(), QStringLiteral("UART Port"));
        QCOMPARE(Find<QPushButton>(&dialog, "Button1")->text(), QStringLiteral("Save"));
        QCOMPARE(Find<QPushButton>(&dialog, "Button2")->text(), QStringLiteral("Exit"));
        QVERIFY(Find<QComboBox>(&dialog, "ComboBox1")->isEditable());
        QCOMPARE(Find<QComboBox>(&dialog, "ComboBox1")->parentWidget(),
                 Find<QGroupBox>(&dialog, "GroupBox2"));
        // The group box and the button carry 16 pixel fonts of their own while the dialog stays at
        // 11, so a change to the dialog's font alone must not be taken for a change to theirs.
        QCOMPARE(Find<QGroupBox>(&dialog, "GroupBox2")->font().pixelSize(), 16);
        QCOMPARE(Find<QPushButton>(&dialog, "Button1")->font().pixelSize(), 16);
        QCOMPARE(dialog.font().pixelSize(), 11);
        // Neither button answers Enter or Escape.
        QVERIFY(!Find<QPushButton>(&dialog, "Button1")->autoDefault() &&
                !Find<QPushButton>(&dialog, "Button1")->isDefault());
        // Both flags matter: Qt makes push buttons in a dialog autoDefault unless told otherwise,
        // and such a button is pressed by Enter without being the default one.
        QVERIFY(!Find<QPushButton>(&dialog, "Button2")->autoDefault() &&
                !Find<QPushButton>(&dialog, "Button2")->isDefault());
    }

    // The number looked for is the stored one, or 1 without a file. It is matched without regard
    // to case; when nothing matches, the first item is taken. With COM3 and COM7 listed, Port=7
    // gives index 1, while Port=5 falls back to COM3 at index 0.
    void preselection_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        const QStringList com37{"COM3", "COM7"};
        QTest::newRow("stored port listed")
            << com37 << QByteArray("[Uart]\r\nPort=7\r\n") << "COM7" << 1;
        QTest::newRow("stored port missing")
            << com37 << QByteArray("[Uart]\r\nPort=5\r\n") << "COM3" << 0;
        QTest::newRow("no file, COM1 missing") << com37 << QByteArray() << "COM3" << 0;
        // The field is expected in upper case, "COM1", although the item itself stays "com1". The
        // test checks both, as it compares the items with the names as given.
        QTest::newRow("no file, COM1 listed")
            << QStringList{"COM3", "com1"} << QByteArray() << "COM1" << 1;
        QTest::newRow("lower-case item")
            << QStringList{"com3", "com7"} << QByteArray("[Uart]\r\nPort=7\r\n") << "COM7" << 1;
        QTest::newRow("duplicates kept, first match")
            << QStringList{"COM9", "COM7", "COM7"} << QByteArray("[Uart]\r\nPort=7\r\n") << "COM7"
            << 1;
        // With nothing to fall back on, the field is empty and the index is -1, even though a port
        // is stored.
        QTest::newRow("no ports") << QStringList() << QByteArray("[Uart]\r\nPort=7\r\n")
                                  << QString() << -1;
    }
    void preselection() {
        QFETCH(QStringList, names);
        QFETCH(QByteArray, ini);
        QFETCH(QString, text);
        QFETCH(int, index);
        // An empty ini column means that no file is written, not that an empty one is.
        if (!ini.isEmpty()) {
            QVERIFY(writeIni(ini));
        }
        ScriptedPrompts prompts;
        TF_UartSet dialog(prompts, m_dir->path(), [&] { return FakePorts(names); });
        dialog.show();

        QComboBox& combo = *Find<QComboBox>(&dialog, "ComboBox1");
        QStringList items;
        for (int i = 0; i < combo.count(); ++i) {
            items << combo.itemText(i);
            const QString tip = combo.itemData(i, Qt::ToolTipRole).toString();
            QVERIFY2(tip.contains("/dev/fake/" + names[i].toLower()), qPrintable(tip));
            QVERIFY2(tip.contains("Adapter " + names[i]), qPrintable(tip));
        }
        QCOMPARE(items, names); // the designed items are gone, the order is the list's
        QCOMPARE(combo.currentText(), text);
        QCOMPARE(combo.currentIndex(), index);
        // Opening the dialog must be free of side effects: no prompt, even when the stored port is
        // missing, and no change to the file. The fallback choice is only shown, not stored.
        QVERIFY(prompts.calls.isEmpty());
        QCOMPARE(readIni(), ini.isEmpty() ? QByteArray("<missing>") : ini);
    }

    // The first three characters are dropped whatever they are and the rest is read as a number:
    // "com12" leaves "12", and "1234" leaves "4". If the rest is not wholly a number, as in "X" or
    // "5a", 1 is stored. Text of three characters or fewer leaves nothing and is refused.
    void save_data() {
        QTest::addColumn<QString>("typed");
        // Zero can serve as the marker because no row expects it as a stored number.
        QTest::addColumn<int>("stored"); // 0: refused with the warning
        QTest::newRow("com12") << "com12" << 12;
        // COM33 is in the list, so a completion would turn the typed COM3 into another valid port
        // and store 33 instead of 3.
        QTest::newRow("prefix of a listed port") << "COM3" << 3;
        QTest::newRow("first three dropped whatever") << "1234" << 4;
        QTest::newRow("negative") << "COM-2" << -2;
        QTest::newRow("no number") << "COMX" << 1;
        QTest::newRow("trailing letters") << "COM5a" << 1;
        QTest::newRow("too short") << "COM" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void save() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        // The [Ports] section stands in front of the number so that the test can tell whether
        // saving keeps unrelated entries and their place.
        const QByteArray before("[Ports]\r\nCOM3=/dev/pts/9\r\n[Uart]\r\nPort=3\r\n");
        QVERIFY(writeIni(before));
        OwnedPrompts prompts;
        // Listed ports that a completion could put in place of what is typed.
        TF_UartSet dialog(prompts, m_dir->path(), [] {
            return QList<platform::PortInfo>{{"COM33", "/dev/ttyUSB0", ""},
                                             {"COM7", "/dev/ttyS6", ""}};
        });
        dialog.show();
        // The field must really hold the focus before keys arrive, as it would for a user, and
        // that takes a window that is on screen and active.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        Find<QComboBox>(&dialog, "ComboBox1")->setFocus();
        // The stored port 3 is not listed, so the dialog starts with COM33. Without clearing,
        // typing "com12" would give "COM33com12".
        Find<QComboBox>(&dialog, "ComboBox1")->lineEdit()->clear();
        typeInto(dialog, typed);
        // Checked before the click, so that a completion changing the text is reported here and
        // not as a wrong stored number.
        QCOMPARE(Find<QComboBox>(&dialog, "ComboBox1")->currentText(), typed);

        QTest::mouseClick(Find<QPushButton>(&dialog, "Button1"), Qt::LeftButton);

        // A refusal raises exactly one warning, leaves the dialog open for another try and the
        // file untouched. The texts are compared exactly, including the space at the end of the
        // message.
        if (stored == 0) {
            QCOMPARE(prompts.script.calls.size(), 1);
            const auto& call = prompts.script.calls.first();
            QCOMPARE(call.kind, Kind::Warning);
            QCOMPARE(call.text, QStringLiteral("Input UART COM Number "));
            QCOMPARE(call.title, QStringLiteral("Warring"));
            QCOMPARE(prompts.owners.first(), &dialog);
            QVERIFY(dialog.isVisible());
            QCOMPARE(readIni(), before);
        } else {
            QVERIFY(prompts.script.calls.isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // The number is read back through the program's own reader, which also shows that
            // reader and writer agree on values such as -2. The line below then checks the bytes
            // in front of it.
            QCOMPARE(ReadPortNumber(m_dir->path()), stored);
            QVERIFY(readIni().startsWith("[Ports]\r\nCOM3=/dev/pts/9\r\n[Uart]\r\n"));
        }
    }

    void selectedItemIsSaved() {
        OwnedPrompts prompts;
        TF_UartSet dialog(prompts, m_dir->path(), [] { return FakePorts({"COM3", "com17"}); });
        dialog.show();
        // Selecting by index covers the path without typing. The item is lower case, and "com17"
        // still has to yield 17.
        Find<QComboBox>(&dialog, "ComboBox1")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(&dialog, "Button1"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // With no file beforehand, saving creates one with just this section and CRLF line ends.
        QCOMPARE(readIni(), QByteArray("[Uart]\r\nPort=17\r\n"));
    }

    void leaveWithoutSaving_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "exit";
        QTest::newRow("title bar") << "close";
    }
    void leaveWithoutSaving() {
        QFETCH(QString, how);
        QVERIFY(writeIni("[Uart]\r\nPort=3\r\n"));
        ScriptedPrompts prompts;
        TF_UartSet dialog(prompts, m_dir->path(), [] { return FakePorts({"COM3", "COM8"}); });
        dialog.show();
        // Makes an unsaved change from COM3 to COM8. Without it, a dialog that saved on leaving
        // would write the same 3 and go unnoticed.
        Find<QComboBox>(&dialog, "ComboBox1")->setCurrentIndex(1);
        if (how == "exit") {
            QTest::mouseClick(Find<QPushButton>(&dialog, "Button2"), Qt::LeftButton);
        } else {
            dialog.close();
        }
        QVERIFY(!dialog.isVisible());
        // Rejected is also the result of a dialog that has not finished, so the check for
        // visibility above is what proves it was left.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(readIni(), QByteArray("[Uart]\r\nPort=3\r\n"));
        QVERIFY(prompts.calls.isEmpty());
    }

    // A QDialog by default closes on Escape and presses a default or autoDefault button on Enter.
    // Here both keys must leave the dialog open and write nothing.
    void keysDoNothing() {
        ScriptedPrompts prompts;
        TF_UartSet dialog(prompts, m_dir->path(), [] { return FakePorts({"COM3"}); });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        Find<QComboBox>(&dialog, "ComboBox1")->setFocus();
        QTest::keyClick(Find<QComboBox>(&dialog, "ComboBox1")->lineEdit(), Qt::Key_Return);
        QTest::keyClick(Find<QComboBox>(&dialog, "ComboBox1")->lineEdit(), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(Find<QComboBox>(&dialog, "ComboBox1")->count(), 1); // Enter adds no item
        QCOMPARE(readIni(), QByteArray("<missing>"));
    }

    void unwritableFileKeepsDialogOpen() {
        const QByteArray before("[Uart]\r\nPort=3\r\n");
        QVERIFY(writeIni(before));
        // Removes only the right to write, so the file can still be read for the preselection and
        // for the final comparison. An ordinary user is stopped by this mode; root is not.
        QVERIFY(QFile::setPermissions(iniPath(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        OwnedPrompts prompts;
        TF_UartSet dialog(prompts, m_dir->path(), [] { return FakePorts({"COM3", "COM9"}); });
        dialog.show();
        // Picks COM9 so that saving has a number to write that differs from the stored 3.
        Find<QComboBox>(&dialog, "ComboBox1")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(&dialog, "Button1"), Qt::LeftButton);

        QCOMPARE(prompts.script.calls.size(), 1);
        const auto& call = prompts.script.calls.first();
        // A failed write comes as an error box, unlike the warning for unusable input. The dialog
        // stays open, so the choice is not lost, and the old content survives whole.
        QCOMPARE(call.kind, Kind::Error);
        QCOMPARE(call.text, "Unable to write to " + QDir::toNativeSeparators(iniPath()) + ".");
        QCOMPARE(call.title, Prompts::errorBoxTitle());
        QCOMPARE(prompts.owners.first(), &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(readIni(), before);
    }

    // The file ends up hidden whenever it exists after the dialog has closed, whether or not
    // anything was saved. Leaving through Exit must not create one just to hide it.
    void menuCommandHidesFile_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("Save, no file")
            << QByteArray() << true << QByteArray("[Uart]\r\nPort=7\r\n");
        QTest::newRow("Save over a file")
            << QByteArray("[Uart]\r\nPort=3\r\n") << true << QByteArray("[Uart]\r\nPort=7\r\n");
        QTest::newRow("Exit, file")
            << QByteArray("[Uart]\r\nPort=3\r\n") << false << QByteArray("[Uart]\r\nPort=3\r\n");
        QTest::newRow("Exit, no file") << QByteArray() << false << QByteArray("<missing>");
    }
    void menuCommandHidesFile() {
        QFETCH(QByteArray, before);
        QFETCH(bool, save);
        QFETCH(QByteArray, after);
        if (!m_xattrs) {
            // A skip rather than a failure, because the hidden state is kept in an extended
            // attribute that this file system does not accept.
            QSKIP("file system refuses user extended attributes");
        }
        if (!before.isEmpty()) {
            QVERIFY(writeIni(before));
        }

        // Acts on the modal dialog from inside its own event loop, as the user would.
        bool found = false;
        bool closedByButton = false;
        // Queued before the call below because that call does not return until the dialog is
        // closed. A zero timer fires as soon as an event loop runs, here the dialog's own. The
        // captured locals are still alive then, since this function is waiting in that call.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<TF_UartSet*>(w);
                if (!dialog || !dialog->isVisible()) {
                    continue;
                }
                // Stays false both when no visible dialog turns up and when the one found is not
                // modal, so the later check covers either case.
                found = dialog->isModal();
                Find<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(1);
                QTest::mouseClick(save ? Find<QPushButton>(dialog, "Button1")
                                       : Find<QPushButton>(dialog, "Button2"),
                                  Qt::LeftButton);
                // Recorded before reject, which would otherwise hide the dialog and make a dead
                // button look as if it worked.
                closedByButton = !dialog->isVisible();
                dialog->reject(); // never leave the test waiting
            }
        });
        ScriptedPrompts prompts;
        RunPortSettingsDialog(prompts, m_dir->path(), nullptr, [] {
            return FakePorts({"COM3", "COM7"});
        });

        QVERIFY(found);
        QVERIFY(closedByButton);
        QCOMPARE(readIni(), after);
        if (after == "<missing>") {
            // readIni gives the same marker for a file that exists but cannot be opened, so real
            // absence is checked separately.
            QVERIFY(!QFile::exists(iniPath()));
        } else {
            QVERIFY(platform::IsHidden(iniPath()));
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<TF_UartSet*>(w)); // destroyed after use
        }
        QVERIFY(prompts.calls.isEmpty());
    }

    // Any port number can be pointed at any device, here a pseudo terminal.
    void configuredPortMapsPty() {
        // Opens a real terminal pair so that the mapped device exists. The system picks its name,
        // which is why the settings file is built at run time.
        int master = -1;
        int slave = -1;
        char name[256] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        const QString device = QString::fromLocal8Bit(name);
        // Two entries are needed: the one under [Ports] ties number 40 to the device, and the one
        // under [Uart] makes the dialog select it among whatever real ports the machine has.
        QVERIFY(writeIni("[Ports]\r\nCOM40=" + device.toLocal8Bit() + "\r\n[Uart]\r\nPort=40\r\n"));

        const QList<platform::PortInfo> ports = platform::ListSerialPorts(iniPath());
        const auto it = std::find_if(ports.begin(), ports.end(),
                                     [](const platform::PortInfo& p) { return p.name == "COM40"; });
        const bool listed = it != ports.end();
        // Copied out before the descriptors are closed, and compared only after that: a failing
        // QVERIFY returns at once and would leave them open. The test on listed avoids reading
        // through the end iterator.
        const QString listedDevice = listed ? it->device : QString();

        // The dialog's own list is the system's one.
        ScriptedPrompts prompts;
        // Without a third argument the dialog takes its default port source, which must find the
        // same [Ports] entry through the folder.
        TF_UartSet dialog(prompts, m_dir->path());
        dialog.show();
        const QString text = Find<QComboBox>(&dialog, "ComboBox1")->currentText();
        const int index = Find<QComboBox>(&dialog, "ComboBox1")->currentIndex();
        const QString tip =
            Find<QComboBox>(&dialog, "ComboBox1")->itemData(index, Qt::ToolTipRole).toString();
        ::close(slave);
        ::close(master);

        QVERIFY(listed);
        QCOMPARE(listedDevice, device);
        QCOMPARE(text, QStringLiteral("COM40"));
        // Only the start is compared, as the tip may go on after the device path.
        QVERIFY2(tip.startsWith(device), qPrintable(tip));
    }

    // Each port shows its device and description; the field keeps "COM<n>".
    void showsDevices() {
        ScriptedPrompts prompts;
        // Gives COM40 a path in the test folder although it is not in the supplied list, so that
        // it can only be found through the settings file. A plain file is enough for the path to
        // exist.
        QVERIFY(writeIni("[Uart]\r\nPort=17\r\n[Ports]\r\nCOM40=" +
                         QFile::encodeName(m_dir->filePath("sim")) + "\r\n"));
        QFile sim(m_dir->filePath("sim"));
        QVERIFY(sim.open(QIODevice::WriteOnly));
        TF_UartSet dialog(prompts, m_dir->path(), [] { return FakePorts({"COM3", "COM17"}); });
        dialog.show();
        QCOMPARE(Find<QComboBox>(&dialog, "ComboBox1")->currentText(), QStringLiteral("COM17"));
        QCOMPARE(Find<QLabel>(&dialog, "DeviceLabel")->text(),
                 QStringLiteral("/dev/fake/com17 (Adapter COM17)"));
        QVERIFY(Find<QLabel>(&dialog, "DeviceLabel")->isVisible());
        // The line under the field has to follow the selection, not just show the state at
        // opening.
        Find<QComboBox>(&dialog, "ComboBox1")->setCurrentIndex(0);
        QCOMPARE(Find<QComboBox>(&dialog, "ComboBox1")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(Find<QLabel>(&dialog, "DeviceLabel")->text(),
                 QStringLiteral("/dev/fake/com3 (Adapter COM3)"));
        // The open list shows the device after the name: its items are far wider than the name.
        QAbstractItemView* view = Find<QComboBox>(&dialog, "ComboBox1")->view();
        // Both size hints use the view's font and style and the same item, so the difference in
        // width comes from the delegates alone.
        QStyleOptionViewItem option;
        option.initFrom(view);
        const QModelIndex first = view->model()->index(0, 0);
        const int shown = view->itemDelegate()->sizeHint(option, first).width();
        const int bare = QStyledItemDelegate().sizeHint(option, first).width();
        QVERIFY2(shown > 3 * bare, qPrintable(QStringLiteral("%1 %2").arg(shown).arg(bare)));
        // Typed numbers: what they would open.
        Find<QComboBox>(&dialog, "ComboBox1")->setEditText("COM40");
        QCOMPARE(Find<QLabel>(&dialog, "DeviceLabel")->text(), m_dir->filePath("sim"));
        // Number 97 has neither an entry under [Ports] nor a built-in device, which is a different
        // message from a known device that is absent.
        Find<QComboBox>(&dialog, "ComboBox1")->setEditText("COM97");
        QCOMPARE(Find<QLabel>(&dialog, "DeviceLabel")->text(),
                 QStringLiteral("no device has this number"));
        // USB adapters are counted from COM33 as ttyUSB0, so 60 - 33 = 27. The expected text
        // relies on the machine having no ttyUSB27.
        Find<QComboBox>(&dialog, "ComboBox1")->setEditText("COM60");
        QCOMPARE(Find<QLabel>(&dialog, "DeviceLabel")->text(),
                 QStringLiteral("/dev/ttyUSB27 (not present)"));
    }

    // A typed device path: kept under [Ports] with a number of its own, which becomes the
    // port; a path that does not exist is refused with a message. @ stands for the test's
    // folder, which holds the device "dev" and the links "by-id/usb-x" to it and
    // "by-id/dangling" to nothing.
    void typedDevicePath_data() {
        // Numbers for new paths start at 97. If COM97 is taken by another device, the next one is
        // COM98; a path already listed, such as under COM5, keeps its number and adds no entry. An
        // empty after column marks a path that is refused.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // under the field
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new device")
            << QByteArray("[Uart]\r\nPort=3\r\n") << "@/dev"
            << "kept as COM97" << QByteArray("[Uart]\r\nPort=97\r\n[Ports]\r\nCOM97=@/dev\r\n");
        QTest::newRow("known device keeps its number")
            << QByteArray("[Ports]\r\nCOM97=/dev/pts/9\r\nCOM5=@/dev\r\n[Uart]\r\nPort=3\r\n")
            << "@/dev"
            << "kept as COM5"
            << QByteArray("[Ports]\r\nCOM97=/dev/pts/9\r\nCOM5=@/dev\r\n[Uart]\r\nPort=5\r\n");
        QTest::newRow("next free number")
            << QByteArray("[Ports]\r\nCOM97=/dev/pts/9\r\n") << "@/dev"
            << "kept as COM98"
            << QByteArray("[Ports]\r\nCOM97=/dev/pts/9\r\nCOM98=@/dev\r\n[Uart]\r\nPort=98\r\n");
        // The blanks around the path are trimmed, but the link is not resolved: the file keeps
        // by-id/usb-x and not the dev it points to, so the entry goes on naming the link.
        QTest::newRow("stable name kept as typed")
            << QByteArray() << " @/by-id/usb-x "
            << "kept as COM97"
            << QByteArray("[Ports]\r\nCOM97=@/by-id/usb-x\r\n[Uart]\r\nPort=97\r\n");
        QTest::newRow("missing device") << QByteArray("[Uart]\r\nPort=3\r\n") << "@/ttyUSB7"
                                        << "@/ttyUSB7 (not present)" << QByteArray();
        // The link itself exists, so this row shows that its target is what counts.
        QTest::newRow("link to nothing") << QByteArray("[Uart]\r\nPort=3\r\n") << "@/by-id/dangling"
                                         << "@/by-id/dangling (not present)" << QByteArray();
    }
    void typedDevicePath() {
        QFETCH(QByteArray, before);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, after);
        const QString dir = m_dir->path();
        const QByteArray dirBytes = QFile::encodeName(dir);
        QFile device(dir + "/dev");
        // Opening for writing creates the file, and nothing is ever written to it. An existing
        // path is accepted without being a real serial device.
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY(QDir(dir).mkdir("by-id"));
        QVERIFY(QFile::link(dir + "/dev", dir + "/by-id/usb-x"));
        QVERIFY(QFile::link(dir + "/none", dir + "/by-id/dangling"));
        // The file columns are bytes and take the encoded folder name, while the two texts take
        // the QString. All four must be expanded before the file is written and the dialog is
        // built.
        before.replace('@', dirBytes);
        after.replace('@', dirBytes);
        typed.replace('@', dir);
        shown.replace('@', dir);
        if (!before.isEmpty()) {
            QVERIFY(writeIni(before));
        }

        OwnedPrompts prompts;
        TF_UartSet dialog(prompts, dir, [] { return FakePorts({"COM3"}); });
        dialog.show();
        Find<QComboBox>(&dialog, "ComboBox1")->setEditText(typed);
        // The preview is compared before the click, so the number promised under the field and the
        // one stored afterwards are checked against each other.
        QCOMPARE(Find<QLabel>(&dialog, "DeviceLabel")->text(), shown);
        QTest::mouseClick(Find<QPushButton>(&dialog, "Button1"), Qt::LeftButton);

        if (after.isEmpty()) {
            QCOMPARE(prompts.script.calls.size(), 1);
            const auto& call = prompts.script.calls.first();
            QCOMPARE(call.kind, Kind::Warning);
            // Only the opening of the message is fixed. It quotes the path as typed, so the user
            // can see which one was refused.
            QVERIFY2(call.text.startsWith(typed + " does not exist."), qPrintable(call.text));
            QCOMPARE(prompts.owners.first(), &dialog);
            QVERIFY(dialog.isVisible());
            QCOMPARE(readIni(), before.isEmpty() ? QByteArray("<missing>") : before);
        } else {
            QVERIFY(prompts.script.calls.isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(readIni(), after);
        }
    }

    // Choosing an adapter with a stable name keeps that name for its number under [Ports].
    void savesStableName_data() {
        // A [Ports] entry is added only if the typed number is that of a listed port with a stable
        // name differing from its device. COM34 is not the listed COM33, so the adapter's name
        // must not be attached to it; "/dev/fake/com33" equals the listed device, so an entry
        // would add nothing.
        QTest::addColumn<QString>("stable");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("USB adapter")
            << "/dev/serial/by-id/usb-FTDI-if00-port0"
            << "COM33"
            << QByteArray("[Uart]\r\nPort=33\r\n[Ports]\r\n"
                          "COM33=/dev/serial/by-id/usb-FTDI-if00-port0\r\n");
        QTest::newRow("no stable name") << ""
                                        << "COM33" << QByteArray("[Uart]\r\nPort=33\r\n");
        QTest::newRow("listed by that name already")
            << "/dev/fake/com33"
            << "COM33" << QByteArray("[Uart]\r\nPort=33\r\n");
        QTest::newRow("another number typed") << "/dev/serial/by-id/usb-FTDI-if00-port0"
                                              << "COM34" << QByteArray("[Uart]\r\nPort=34\r\n");
    }
    void savesStableName() {
        QFETCH(QString, stable);
        QFETCH(QString, typed);
        QFETCH(QByteArray, ini);
        ScriptedPrompts prompts;
        // The stable name is captured by value and put on the single port, because FakePorts does
        // not fill that field.
        TF_UartSet dialog(prompts, m_dir->path(), [stable] {
            QList<platform::PortInfo> ports = FakePorts({"COM33"});
            ports[0].stableName = stable;
            return ports;
        });
        dialog.show();
        Find<QComboBox>(&dialog, "ComboBox1")->setEditText(typed);
        QTest::mouseClick(Find<QPushButton>(&dialog, "Button1"), Qt::LeftButton);
        QVERIFY(prompts.calls.isEmpty());
        // The whole file is compared, so an unwanted [Ports] section fails the rows that expect
        // none.
        QCOMPARE(readIni(), ini);
    }
};

int main(int argc, char** argv) {
    // Has to be set before the application object exists to take effect for all dialogs.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestPortDialog test;
    // Returns the number of failed tests, so the process exits with zero only when all pass. The
    // test object is declared after the application and so is destroyed before it.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_port_dialog.moc"
