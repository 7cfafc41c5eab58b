/*
 * Checks a label that shortens a text too wide for it: text() keeps the whole string, shownText()
 * gives what is drawn, and the tooltip carries the whole text only while it is shortened. One test
 * compares these at several widths and then compares the pixels with those of a plain QLabel; the
 * other puts the label in a narrow layout beside a text that keeps its size. main() creates the
 * QApplication first, since no widget can be built without one.
 */
#include "platform/widgets/elided_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using platform::ElidedLabel;

class TestElidedLabel : public QObject {
    Q_OBJECT

    static QString toolTipShown(QLabel& label) {
        // The event carries the point twice, in the label's own coordinates and on the screen.
        // sendEvent() delivers it before returning, so the tooltip can be looked at without
        // waiting for a hover delay.
        const QPoint at(5, 5);
        QHelpEvent help(QEvent::ToolTip, at, label.mapToGlobal(at));
        QApplication::sendEvent(&label, &help);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    }

  private slots:
    void elidesTheMiddle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        const QString copy =
            QStringLiteral("Automatic copy: /home/technician/.local/share/ebikeset/Temp/"
                           "Temp20261215 073012.can");
        QTest::newRow("fits") << copy << 2000 << false;
        // The same string as in the row above, so only the width decides; the next row shows that
        // 240 pixels alone do not shorten a text.
        QTest::newRow("too long") << copy << 240 << true;
        QTest::newRow("short text, narrow label") << QStringLiteral("Saved") << 240 << false;
    }
    // Both ends of a long path stay readable, the whole text is the tooltip; a text that fits
    // is left alone and has none.
    void elidesTheMiddle() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, elided);
        ElidedLabel label;
        label.setText(text);
        label.resize(width, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));

        QCOMPARE(label.text(), text);
        const QString shown = label.shownText();
        if (elided) {
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
            // Measured in the label's own font, with the ellipsis counted in.
            QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= width);
            QVERIFY2(shown.startsWith(QStringLiteral("Automatic copy: /")), qPrintable(shown));
            QVERIFY2(shown.endsWith(QStringLiteral("073012.can")), qPrintable(shown));
        } else {
            QCOMPARE(shown, text);
        }
        QCOMPARE(toolTipShown(label), elided ? text : QString());

        // What is drawn is the shortened text, as a plain label would draw it.
        QLabel plain(shown);
        // The images compare equal only at equal size.
        plain.resize(label.size());
        QCOMPARE(label.grab().toImage(), plain.grab().toImage());
    }

    // Beside a text that must stay whole (the count of changed fields), the long text gives way.
    void givesWay() {
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        auto* message = new ElidedLabel(QStringLiteral("Automatic copy: ") + QString(200, 'x'));
        auto* count = new QLabel(QStringLiteral("27 fields changed"));
        layout->addWidget(message, 1);
        layout->addWidget(count);
        bar.resize(400, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Had the long text passed its full width up through the layout as a minimum, the bar
        // would have grown past 400 and nothing would have had to give way.
        QCOMPARE(bar.width(), 400);
        QVERIFY(count->width() >= count->sizeHint().width());
        QVERIFY(message->geometry().right() < count->geometry().left());
        QVERIFY(message->shownText().endsWith(QStringLiteral("xxx")));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestElidedLabel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_elided_label.moc"
