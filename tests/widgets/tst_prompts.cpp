/*
 * Exercises the ways the program tells or asks its user something: a scripted implementation that
 * answers from queues and records its calls, the real Qt boxes and file dialogs, and RunGuarded(),
 * which turns an exception into an error box. A real dialog blocks its caller in an event loop of
 * its own, so those tests first hand a check to OnNextModal() and then make the blocking call. The
 * check looks at the open dialog, a key press closes it, and the test then compares what the call
 * returned.
 */
#include "platform/widgets/prompts.h"
#include "tests/support/scripted_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using platform::Prompts;
using platform::QtPrompts;
using platform::RunGuarded;

namespace {

// Runs check on the modal widget that opens next, then closes it with key.
void OnNextModal(const std::function<void(QWidget*)>& check, Qt::Key key) {
    // The timer fires only when an event loop runs, and the next one to run is the dialog's own,
    // so this has to be called right before the blocking call. The lambda keeps copies of check
    // and key because it outlives this function; what check captures by reference must live until
    // the dialog is closed.
    QTimer::singleShot(0, [check, key] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        // A QVERIFY or QCOMPARE that fails inside check returns from check alone, so the key below
        // is still sent and the dialog does not stay open.
        check(modal);
        QTest::keyClick(modal, key);
    });
}

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

  private slots:
    void scriptedRecordsAndAnswers() {
        ScriptedPrompts p;
        // Two answers serve three questions, and the one file name serves the save call, which
        // leaves nothing for the open call. An empty queue thus gives No and an empty name.
        p.confirmAnswers = {true, false};
        p.fileNames = {QStringLiteral("/tmp/a.can")};

        p.warning(nullptr, QStringLiteral("Read all frist"), QStringLiteral("Warring"));
        p.information(nullptr, QStringLiteral("done"), QStringLiteral("Notice"));
        QVERIFY(p.confirm(nullptr, QStringLiteral("sure?")));
        QVERIFY(!p.confirm(nullptr, QStringLiteral("sure?")));
        QVERIFY(!p.confirm(nullptr, QStringLiteral("sure?"))); // queue empty: No
        QCOMPARE(p.saveFileName(nullptr, QStringLiteral("f|*.can"), QStringLiteral("/tmp/b.can")),
                 QStringLiteral("/tmp/a.can"));
        QCOMPARE(p.openFileName(nullptr, QStringLiteral("f|*.can"), QStringLiteral("/tmp")),
                 QString()); // cancelled

        using K = ScriptedPrompts::Kind;
        // One warning, one notice, three questions, one save and one open. Questions answered No
        // and the cancelled open call are recorded like the others, so the save call has index 5.
        QCOMPARE(p.calls.size(), 7);
        QCOMPARE(p.calls[0].kind, K::Warning);
        QCOMPARE(p.calls[0].text, QStringLiteral("Read all frist"));
        QCOMPARE(p.calls[0].title, QStringLiteral("Warring"));
        QCOMPARE(p.calls[1].kind, K::Information);
        QCOMPARE(p.calls[1].title, QStringLiteral("Notice"));
        QCOMPARE(p.calls[2].kind, K::Confirm);
        // The calls above passed no title, so this one is the default of confirm().
        QCOMPARE(p.calls[2].title, QStringLiteral("Confirm"));
        QCOMPARE(p.calls[5].kind, K::SaveFile);
        QCOMPARE(p.calls[5].text, QStringLiteral("f|*.can"));
        QCOMPARE(p.calls[5].start, QStringLiteral("/tmp/b.can"));
        QCOMPARE(p.calls[6].kind, K::OpenFile);
        QCOMPARE(p.calls[6].start, QStringLiteral("/tmp"));
    }

    void runGuardedShowsErrorBox() {
        ScriptedPrompts p;
        bool after = false;
        RunGuarded(p, nullptr, [&] {
            throw std::runtime_error("Unable to write to /x/language.ini");
            after = true;
        });
        // The exception ends the guarded function at the throw and goes no further than
        // RunGuarded(), or this line would not be reached.
        QVERIFY(!after);
        QCOMPARE(p.calls.size(), 1);
        QCOMPARE(p.calls[0].kind, ScriptedPrompts::Kind::Error);
        // The thrown message has no full stop; the one at the end is added on the way to the box.
        QCOMPARE(p.calls[0].text, QStringLiteral("Unable to write to /x/language.ini."));
        QCOMPARE(p.calls[0].title, QStringLiteral("eBikeSet"));

        bool ran = false;
        RunGuarded(p, nullptr, [&] { ran = true; });
        QVERIFY(ran);
        // Still the one call from before: a function that ends normally shows no box.
        QCOMPARE(p.calls.size(), 1);
    }

    void confirmBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter takes Yes") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape takes No") << int(Qt::Key_Escape) << false;
    }
    void confirmBox() {
        QFETCH(int, key);
        QFETCH(bool, answer);
        QtPrompts p;
        // An owner in a corner of the screen: the box still stands in the screen's middle.
        QWidget owner;
        // The owner's centre is near (100, 75), so a box placed over its owner would miss the
        // screen's centre by far more than the tolerance on any usual screen.
        owner.setGeometry(0, 0, 200, 150);
        owner.show();
        OnNextModal(
            [&owner](QWidget* w) {
                const QPoint centre = owner.screen()->availableGeometry().center();
                // The distance is the sum of both offsets: 4 pixels across and 4 down still pass,
                // 5 and 4 do not.
                QVERIFY2((w->geometry().center() - centre).manhattanLength() <= 8,
                         qPrintable(QStringLiteral("centre %1,%2")
                                        .arg(w->geometry().center().x())
                                        .arg(w->geometry().center().y())));
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY(box != nullptr);
                QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
                QCOMPARE(box->icon(), QMessageBox::Question);
                QCOMPARE(box->text(), QStringLiteral("Will write?"));
                // The default button is what makes Enter answer Yes in the first row of the table.
                QVERIFY(box->defaultButton() == box->button(QMessageBox::Yes));
                QCOMPARE(box->detailedText(),
                         QStringLiteral("speedLimit  25.00 km/h -> 30.00 km/h"));
                // QMessageBox adds the third button by itself once a detailed text is set; the
                // error box further down has no such text and so just one button.
                QCOMPARE(box->buttons().size(), 3); // Yes, No and the details
            },
            Qt::Key(key));
        // Blocks until the scheduled key closes the box, so the checks above have already run when
        // the answer is compared.
        QCOMPARE(p.confirm(&owner, QStringLiteral("Will write?"),
                           QStringLiteral("speedLimit  25.00 km/h -> 30.00 km/h")),
                 answer);
    }

    void errorBoxLooksStandard() {
        QtPrompts p;
        bool seen = false;
        OnNextModal(
            [&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY(box != nullptr);
                QCOMPARE(box->windowTitle(), QStringLiteral("eBikeSet"));
                QCOMPARE(box->icon(), QMessageBox::Critical);
                QCOMPARE(box->text(), QStringLiteral("File access denied."));
                QCOMPARE(box->buttons().size(), 1);
                // Set last, so that it stays false when a check above fails or no dialog opens.
                seen = true;
            },
            Qt::Key_Return);
        // Passed without a full stop, while the box is expected to show one.
        p.errorBox(nullptr, QStringLiteral("File access denied"));
        QVERIFY(seen);
    }

    void fileDialogs_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("open") << false;
    }
    void fileDialogs() {
        QFETCH(bool, save);
        QtPrompts p;
        bool seen = false;
        OnNextModal(
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog != nullptr);
                QCOMPARE(dialog->acceptMode(),
                         save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
                QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile); // a missing file is accepted
                // The dialog neither asks before replacing a file nor, by the next check, appends
                // a suffix, so a name comes back as it was entered.
                QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
                QCOMPARE(dialog->defaultSuffix(), QString());
                QCOMPARE(dialog->nameFilters(),
                         QStringList{QStringLiteral("controller settings *.can (*.can)")});
                // Shown as its description alone.
                const auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                // The combo box is looked up by its object name inside Qt's own file dialog, so it
                // can be found only while native dialogs are turned off.
                QVERIFY(types != nullptr);
                QCOMPARE(types->itemText(0), QStringLiteral("controller settings *.can"));
                seen = true;
            },
            Qt::Key_Escape);
        // The text before the bar is the description and the part after it the pattern. The dialog
        // holds them as "controller settings *.can (*.can)", the form that Qt expects.
        const QString filter = QStringLiteral("controller settings *.can|*.can");
        const QString name =
            save ? p.saveFileName(nullptr, filter, {}) : p.openFileName(nullptr, filter, {});
        QVERIFY(seen);
        // Escape cancels either dialog, and a cancelled dialog returns an empty name.
        QCOMPARE(name, QString());
    }

    // The save dialog starts in the proposed folder with the proposed name, which Enter takes;
    // the open dialog starts in the given folder.
    void fileDialogsStartWhereAsked() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Only the folder exists, not the file, so Enter also shows that the save dialog takes the
        // name of a file still to be written.
        const QString proposed =
            dir.filePath(QStringLiteral("VT-500M_VT5M2024110701_20261215.can"));
        QtPrompts p;
        bool seen = false;
        OnNextModal(
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog != nullptr);
                QCOMPARE(dialog->directory().absolutePath(), dir.path());
                seen = true;
            },
            Qt::Key_Return);
        QCOMPARE(p.saveFileName(nullptr, QStringLiteral("s|*.can"), proposed), proposed);
        QVERIFY(seen);

        // The save dialog has left this true; without the reset the last check would pass even if
        // the open dialog were never looked at.
        seen = false;
        OnNextModal(
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog != nullptr);
                QCOMPARE(dialog->directory().absolutePath(), dir.path());
                seen = true;
            },
            Qt::Key_Escape);
        QCOMPARE(p.openFileName(nullptr, QStringLiteral("s|*.can"), dir.path()), QString());
        QVERIFY(seen);
    }
};

int main(int argc, char** argv) {
    // A native dialog would have no Qt child widgets to inspect and would not take the simulated
    // keys.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestPrompts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_prompts.moc"
