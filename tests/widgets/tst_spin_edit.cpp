/*
 * Drives the integer field TSpinEdit with keys, direct text, steps and limits, and compares the
 * text it shows with the number it reads. The two may differ: typed text stays as it is while
 * Value() clamps it, and only editingFinished() writes the clamped number back. Equal limits count
 * as no limits. Keys and steps that the field turns down are counted through its refused() signal.
 * Every case builds a fresh widget, so no row depends on another.
 */
#include "platform/widgets/spin_edit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestSpinEdit : public QObject {
    Q_OBJECT

  private:
    // Selects and deletes the old text first, so an empty string leaves the field empty. The text
    // goes in as single key presses and so passes the field's key handling, where a refused
    // character is dropped.
    static void type(TSpinEdit& spin, const QString& text) {
        QTest::keyClick(&spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&spin, Qt::Key_Delete);
        QTest::keyClicks(&spin, text);
    }

  private slots:
    void typedValueReads_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("read");

        QTest::newRow("inside") << 0 << 199 << "120" << 120;
        // All three digits stay in the field although 250 is above the limit; only the reading
        // gives 199.
        QTest::newRow("above max") << 0 << 199 << "250" << 199;
        QTest::newRow("below min") << 60 << 180 << "7" << 60;
        QTest::newRow("negative") << 0 << 199 << "-5" << 0;
        QTest::newRow("empty reads min") << 60 << 180 << "" << 60;
        // A lone sign holds no number and is read like an empty field, as the minimum.
        QTest::newRow("sign only reads min") << 1 << 8 << "-" << 1;
        QTest::newRow("no limits, large") << 0 << 0 << "5000" << 5000;
        QTest::newRow("no limits, negative") << 0 << 0 << "-7" << -7;
        QTest::newRow("equal limits are no limits") << 445 << 445 << "300" << 300;
        // Equal limits do not clamp, as the 300 above shows, yet the minimum still serves as the
        // value of a field without a number.
        QTest::newRow("equal limits, empty reads min") << 445 << 445 << "" << 445;
    }
    // The value is read clamped while the field still holds the typed text, and leaving the
    // field brings the text itself into range.
    void typedValueReads() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, typed);
        QFETCH(int, read);

        TSpinEdit spin;
        spin.setLimits(min, max);
        type(spin, typed);
        QCOMPARE(spin.text(), typed);
        QCOMPARE(spin.Value(), read);

        // Emitted by hand in place of the focus leaving the field. The value must be the same
        // before and after; only the text may change.
        emit spin.editingFinished();
        QCOMPARE(spin.Value(), read);
        // False when both limits are equal; the text has no range to be brought into then and is
        // not compared.
        if (spin.hasLimits()) {
            QCOMPARE(spin.text(), QString::number(read));
        }
    }

    // Whatever the locale shows reads back as the number shown, and digits of another script
    // than the locale's are read too.
    void digitsOfEveryScript_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed"); // empty: the value as the field shows it
        QTest::addColumn<int>("read");
        // Three rows for each locale: two set a number and read back what the field then shows in
        // that locale's digits and sign, and one enters ASCII digits.
        for (const char* name : {"ar_EG", "fa_IR", "de_DE", "zh_CN", "C"}) {
            QTest::addRow("%s, shown 1234", name) << name << "" << 1234;
            QTest::addRow("%s, shown -75", name) << name << "" << -75;
            QTest::addRow("%s, ASCII typed", name) << name << "180" << 180;
        }
        QTest::newRow("Arabic-Indic typed in C") << "C" << QString::fromUtf8("٢٥") << 25;
        QTest::newRow("Persian typed in German") << "de_DE" << QString::fromUtf8("۱۲۰") << 120;
        QTest::newRow("Devanagari typed in Arabic") << "ar_EG" << QString::fromUtf8("९") << 9;
        // The escape takes exactly four hexadecimal digits, so this is U+2212, the typographic
        // minus, followed by the digit 7.
        QTest::newRow("minus sign") << "C" << QString::fromUtf8("\u22127") << -7;
    }
    void digitsOfEveryScript() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, read);
        TSpinEdit spin;
        spin.setLocale(QLocale(locale));
        if (typed.isEmpty()) {
            spin.setValue(read);
        } else {
            // Written straight into the inner line edit, past the key handling, so that reading is
            // tested apart from what may be typed.
            spin.findChild<QLineEdit*>()->setText(typed);
        }
        QCOMPARE(spin.Value(), read);
        // Value() gives a number even for a text that holds none, so this shows that the text was
        // really understood.
        QCOMPARE(spin.typedInteger(), std::optional<int>(read));
    }

    void setValue_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("shown");

        QTest::newRow("inside") << 1 << 100 << 42 << 42;
        // Unlike typed text, a value that is set gets clamped at once, so the field itself shows
        // 100.
        QTest::newRow("above") << 1 << 100 << 101 << 100;
        QTest::newRow("below") << 1 << 100 << 0 << 1;
        QTest::newRow("no limits keeps anything") << 0 << 0 << 123456 << 123456;
        QTest::newRow("equal limits keep anything") << 587 << 587 << 10 << 10;
    }
    void setValue() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, set);
        QFETCH(int, shown);

        TSpinEdit spin;
        spin.setLimits(min, max);
        spin.setValue(set);
        QCOMPARE(spin.Value(), shown);
        QCOMPARE(spin.text(), QString::number(shown));
        QCOMPARE(spin.MinValue(), min);
        QCOMPARE(spin.MaxValue(), max);
    }

    // Changing the limits leaves the shown text alone; only reading clamps.
    void limitsDoNotRewriteText() {
        TSpinEdit spin;
        // The order matters: with the limits set first, setValue(0) would be clamped and the field
        // would show 1881.
        spin.setValue(0);
        spin.setLimits(1881, 2510);
        QCOMPARE(spin.text(), QStringLiteral("0"));
        QCOMPARE(spin.Value(), 1881);
    }

    void stepping_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("result");

        QTest::newRow("up at max stays") << 1 << 8 << 8 << 1 << 8;
        QTest::newRow("down at min stays") << 1 << 8 << 1 << -1 << 1;
        QTest::newRow("up inside") << 1 << 8 << 3 << 1 << 4;
        // With equal limits 445 is not an upper end, so the step goes on to 446.
        QTest::newRow("no limits steps on") << 445 << 445 << 445 << 1 << 446;
    }
    void stepping() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, start);
        QFETCH(int, steps);
        QFETCH(int, result);

        TSpinEdit spin;
        spin.setLimits(min, max);
        spin.setValue(start);
        spin.stepBy(steps);
        QCOMPARE(spin.Value(), result);

        // stepBy() has moved the value, so it is put back before the arrow key has to give the
        // same result. One key press is one step, which is why the rows use only 1 and -1.
        spin.setValue(start);
        QTest::keyClick(&spin, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(spin.Value(), result);
    }

    void readOnlyRefusesSteps() {
        TSpinEdit spin;
        QSignalSpy refused(&spin, &TSpinEdit::refused);
        spin.setLimits(1, 500);
        spin.setValue(7);
        spin.setReadOnly(true);
        spin.stepBy(1);
        QTest::keyClick(&spin, Qt::Key_Up);
        QCOMPARE(spin.Value(), 7);
        // One refusal for the direct call and one for the arrow key.
        QCOMPARE(refused.size(), 2);
    }

    void keys_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // typed text, or this key when 0 is not given
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusals");
        // Characters are judged one at a time, not the text as a whole: "+12-" is no number, yet
        // nothing in it is refused.
        QTest::newRow("digits and signs") << "C"
                                          << "+12-" << 0 << "+12-" << 0;
        QTest::newRow("decimal separator") << "C"
                                           << "1.5" << 0 << "1.5" << 0;
        QTest::newRow("German decimal separator") << "de_DE"
                                                  << "1,5" << 0 << "1,5" << 0;
        // Only the letter is dropped and counted; the digits on both sides of it remain, which
        // gives "12".
        QTest::newRow("letter") << "C"
                                << "1a2" << 0 << "12" << 1;
        QTest::newRow("space and slash") << "C"
                                         << "1 /" << 0 << "1" << 2;
        // Enter puts nothing into the field, but counts as a refusal and leaves the 3 as it was.
        QTest::newRow("Enter") << "C"
                               << "3" << int(Qt::Key_Return) << "3" << 1;
        QTest::newRow("keypad Enter") << "C"
                                      << "3" << int(Qt::Key_Enter) << "3" << 1;
        QTest::newRow("Backspace") << "C"
                                   << "34" << int(Qt::Key_Backspace) << "3" << 0;
    }
    // Only what the field can hold is typed; anything else beeps and leaves the text alone.
    void keys() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, refusals);
        TSpinEdit spin;
        spin.setLocale(QLocale(locale));
        // Connected before type() runs, so its select-all and delete keys are watched too; the
        // rows expecting 0 show that those are not refused.
        QSignalSpy refused(&spin, &TSpinEdit::refused);
        type(spin, typed);
        if (key != 0) {
            QTest::keyClick(&spin, Qt::Key(key));
        }
        QCOMPARE(spin.text(), text);
        QCOMPARE(refused.size(), refusals);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
