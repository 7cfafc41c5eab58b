#include "platform/widgets/prompts.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wheel.h"
#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::Find;

// The wheel-size list and the circumference limits it gives.
class TestWheelSize : public QObject {
    Q_OBJECT

    AppState state;
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;

    TSpinEdit& mm() { return *Find<TSpinEdit>(form, "rimzise_mm"); }
    QComboBox& inch() { return *Find<TComboBox>(form, "rimzise_inch"); }

    void ExpectMm(int min, int max, int value) {
        QCOMPARE(mm().MinValue(), min);
        QCOMPARE(mm().MaxValue(), max);
        QCOMPARE(mm().Value(), value);
        QCOMPARE(mm().text(), QString::number(value));
    }

    // Opens the list, picks an item and closes it, as the user would.
    void ChooseFromList(int index) {
        inch().showPopup();
        QTRY_VERIFY(inch().view()->isVisible());
        inch().setCurrentIndex(index);
        inch().hidePopup();
    }

  private slots:
    void init() {
        form = std::make_unique<TForm1>(state, prompts, dir.path());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void startsOnTheRowOf26() { ExpectMm(1881, 2510, 1881); }

    void closingTheList_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::newRow("700") << 25 << 1881 << 2078 << 2248 << 2078;
        QTest::newRow("same size resets to min") << 15 << 2300 << 1881 << 2510 << 1881;
        QTest::newRow("27.5") << 17 << 2300 << 2099 << 2306 << 2099;
        QTest::newRow("12 below its neighbour") << 5 << 2000 << 914 << 1137 << 914;
    }
    void closingTheList() {
        QFETCH(int, index);
        QFETCH(int, before);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        mm().setValue(before);
        ChooseFromList(index);
        QVERIFY(form->Timer2().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!form->Timer2().isActive(), 5000);
        ExpectMm(min, max, value);
    }

    void wheelOnFocusedList_data() {
        QTest::addColumn<int>("notches");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("down to 27") << -1 << "27" << 2011 << 2199;
        QTest::newRow("up to 25") << 1 << "25" << 1932 << 2007;
    }
    // A wheel step on the focused list chooses the next size as the open list does.
    void wheelOnFocusedList() {
        QFETCH(int, notches);
        QFETCH(QString, size);
        QFETCH(int, min);
        QFETCH(int, max);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        mm().setValue(2300);
        inch().setFocus(Qt::MouseFocusReason);
        testsupport::TurnWheel(form.get(), inch().mapTo(form.get(), inch().rect().center()), false,
                               notches);
        QCOMPARE(inch().currentText(), size);
        QVERIFY(form->Timer2().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!form->Timer2().isActive(), 5000);
        ExpectMm(min, max, min);
    }

    // Rows with one circumference give the field no limits after setting it.
    void singleCircumferenceRow() {
        ChooseFromList(0);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Timer2().isActive(), 5000);
        QCOMPARE(mm().Value(), 445);
        QVERIFY(!mm().HasLimits());
        mm().setValue(9999);
        QCOMPARE(mm().Value(), 9999);
    }

    void selectingFromCodeDoesNotCloseUp() {
        inch().setCurrentIndex(25);
        QVERIFY(!form->Timer2().isActive());
        ExpectMm(1881, 2510, 1881);
    }

    // The row is taken from the text at the second tick; a typed size of no row changes nothing.
    void typedSizeOfNoRow() {
        mm().setValue(2000);
        inch().setEditText(QStringLiteral("31"));
        QVERIFY(!form->Timer2().isActive());
        form->rimzise_inchCloseUp();
        form->Timer2Timer();
        form->Timer2Timer();
        QVERIFY(!form->Timer2().isActive());
        ExpectMm(1881, 2510, 2000);
    }

    void secondTickApplies() {
        mm().setValue(2300);
        inch().setCurrentIndex(25);
        form->rimzise_inchCloseUp();
        form->Timer2Timer();
        QVERIFY(form->Timer2().isActive());
        ExpectMm(1881, 2510, 2300);
        form->rimzise_inchCloseUp(); // closed again before the second tick: count from 0
        form->Timer2Timer();
        QVERIFY(form->Timer2().isActive());
        ExpectMm(1881, 2510, 2300);
        form->Timer2Timer();
        QVERIFY(!form->Timer2().isActive());
        ExpectMm(2078, 2248, 2078);
    }

    void applyWheelLimits_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::newRow("past the table") << 26 << 2300 << 1881 << 2510 << 2300;
        QTest::newRow("negative") << -1 << 2300 << 1881 << 2510 << 2300;
        QTest::newRow("27.5 keeps inside value") << 17 << 2200 << 2099 << 2306 << 2200;
        QTest::newRow("27.5 pulls down") << 17 << 2400 << 2099 << 2306 << 2306;
        QTest::newRow("27.5 pulls up") << 17 << 1900 << 2099 << 2306 << 2099;
        QTest::newRow("7 sets its one value") << 1 << 2300 << 587 << 587 << 587;
    }
    void applyWheelLimits() {
        QFETCH(int, row);
        QFETCH(int, before);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        mm().setValue(before);
        form->ApplyWheelLimits(row);
        ExpectMm(min, max, value);
        QVERIFY(!form->Timer2().isActive());
    }
};

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestWheelSize test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wheel_size.moc"
