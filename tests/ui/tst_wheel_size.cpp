#include "platform/widgets/prompts.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wheel.h"
#include "tests/support/window_probe.h"
#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ui;

using testsupport::Find;

// The wheel-size list and the circumference limits it gives.
class TestWheelSize : public QObject {
    Q_OBJECT

    AppState m_state;
    ScriptedPrompts m_prompts;
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;

    TSpinEdit& mm() { return *Find<TSpinEdit>(m_form, "rimzise_mm"); }
    QComboBox& inch() { return *Find<TComboBox>(m_form, "rimzise_inch"); }

    void expectMm(int min, int max, int value) {
        QCOMPARE(mm().MinValue(), min);
        QCOMPARE(mm().MaxValue(), max);
        QCOMPARE(mm().Value(), value);
        QCOMPARE(mm().text(), QString::number(value));
    }

    // Opens the list, picks an item and closes it, as the user would.
    void chooseFromList(int index) {
        inch().showPopup();
        QTRY_VERIFY(inch().view()->isVisible());
        inch().setCurrentIndex(index);
        inch().hidePopup();
    }

  private slots:
    void init() {
        m_form = std::make_unique<TForm1>(m_state, m_prompts, m_dir.path());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void startsOnTheRowOf26() { expectMm(1881, 2510, 1881); }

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
        chooseFromList(index);
        QVERIFY(WindowProbe::wheelTimer(*m_form).isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe::wheelTimer(*m_form).isActive(), 5000);
        expectMm(min, max, value);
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
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        mm().setValue(2300);
        inch().setFocus(Qt::MouseFocusReason);
        testsupport::TurnWheel(m_form.get(), inch().mapTo(m_form.get(), inch().rect().center()),
                               false, notches);
        QCOMPARE(inch().currentText(), size);
        QVERIFY(WindowProbe::wheelTimer(*m_form).isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe::wheelTimer(*m_form).isActive(), 5000);
        expectMm(min, max, min);
    }

    // Rows with one circumference set it, then leave the field any value two bytes carry.
    void singleCircumferenceRow() {
        chooseFromList(0);
        QTRY_VERIFY_WITH_TIMEOUT(!WindowProbe::wheelTimer(*m_form).isActive(), 5000);
        QCOMPARE(mm().Value(), 445);
        mm().setValue(9999);
        QCOMPARE(mm().Value(), 9999);
        mm().setValue(70000);
        QCOMPARE(mm().Value(), 65535);
        mm().setValue(-1);
        QCOMPARE(mm().Value(), 0);
    }

    void selectingFromCodeDoesNotCloseUp() {
        inch().setCurrentIndex(25);
        QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive());
        expectMm(1881, 2510, 1881);
    }

    // The row is taken from the text at the second tick; a typed size of no row changes nothing.
    void typedSizeOfNoRow() {
        mm().setValue(2000);
        inch().setEditText(QStringLiteral("31"));
        QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive());
        m_form->rimzise_inchCloseUp();
        m_form->Timer2Timer();
        m_form->Timer2Timer();
        QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive());
        expectMm(1881, 2510, 2000);
    }

    void secondTickApplies() {
        mm().setValue(2300);
        inch().setCurrentIndex(25);
        m_form->rimzise_inchCloseUp();
        m_form->Timer2Timer();
        QVERIFY(WindowProbe::wheelTimer(*m_form).isActive());
        expectMm(1881, 2510, 2300);
        m_form->rimzise_inchCloseUp(); // closed again before the second tick: count from 0
        m_form->Timer2Timer();
        QVERIFY(WindowProbe::wheelTimer(*m_form).isActive());
        expectMm(1881, 2510, 2300);
        m_form->Timer2Timer();
        QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive());
        expectMm(2078, 2248, 2078);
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
        // Then the field keeps what its two bytes carry.
        QTest::newRow("7 sets its one value") << 1 << 2300 << 0 << 65535 << 587;
    }
    void applyWheelLimits() {
        QFETCH(int, row);
        QFETCH(int, before);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        mm().setValue(before);
        m_form->ApplyWheelLimits(row);
        expectMm(min, max, value);
        QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive());
    }
};

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestWheelSize test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wheel_size.moc"
