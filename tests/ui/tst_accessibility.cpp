// What a screen reader gets from the window, through Qt's accessibility interfaces, in both
// languages: status labels heard as what they say and announcing each change, lights saying
// their state in words, every field named by its caption and row, Tab in visual order.
#include "platform/widgets/shape.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
#include "ui/codecs.h"
#include "ui/language.h"
#include "ui/main_window.h"

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestaccessible.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <memory>

using namespace ui;

using testsupport::Find;

namespace {

QString Accessible(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(text) : QStringLiteral("<no interface>");
}

// What a screen reader names a field by: its name, or for a list (whose name on Linux is its
// text, as Qt has it) the label it is labelled by.
QString FieldName(QWidget* field) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    if (iface == nullptr) {
        return QStringLiteral("<no interface>");
    }
    if (iface->role() == QAccessible::ComboBox) {
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QStringLiteral("<no label>")
                                : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

// The announcements made in the window so far: objects of the notification role, which Orca reads
// out as they appear.
QStringList Announced(QWidget* window) {
    QStringList said;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface != nullptr && iface->role() == QAccessible::Notification) {
            said << iface->text(QAccessible::Name);
        }
    }
    return said;
}

// QTestAccessibility keeps a copy of every event it records and never frees them.
void ForgetEvents() {
    qDeleteAll(QTestAccessibility::events());
    QTestAccessibility::clearEvents();
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;

    void makeWindow(bool chinese) {
        m_form.reset();
        m_state = std::make_unique<AppState>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        WindowProbe::supervisionTimer(*m_form).stop(); // ticks come from the test
        if (chinese) {
            Find<QAction>(m_form, "EnglishChinese1")->trigger();
        }
    }
    void tick(int linked, int online, int busy = 0) {
        WindowProbe::session(*m_form).status().debuggerLinked = std::uint8_t(linked);
        WindowProbe::session(*m_form).status().controllerOnline = std::uint8_t(online);
        WindowProbe::session(*m_form).status().busyFlag0 = std::uint8_t(busy);
        m_form->Timer1Timer();
    }

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_form.reset(); }

    // Each status label is heard as what it says: its accessible name is its text, and every
    // new text reaches a screen reader as a changed name; the description says which label it
    // is. Qt raises those events only while a screen reader is active, so the test makes the
    // platform's accessibility active and records what it raises.
    void statusLabels_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("changes");
        QTest::newRow("English") << false << QStringList{"Port", "Status", "Changes"}
                                 << "1 field changed";
        QTest::newRow("Chinese") << true
                                 << QStringList{QString::fromUtf8("串口"),
                                                QString::fromUtf8("状态"),
                                                QString::fromUtf8("更改")}
                                 << QString::fromUtf8("1 个字段已更改");
    }
    void statusLabels() {
        QFETCH(bool, chinese);
        QFETCH(QStringList, roles);
        QFETCH(QString, changes);
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform != nullptr);
        QTestAccessibility::initialize();
        platform->setActive(true);
        const auto inactive = qScopeGuard([platform] {
            platform->setActive(false);
            ForgetEvents();
            QTestAccessibility::cleanup();
        });
        makeWindow(chinese);
        StatusLine& status = WindowProbe::status(*m_form);
        ForgetEvents();

        const QString file = m_dir->filePath("a.can");
        settings::SaveSettingsFile(file.toStdString(),
                                   settings::PrepareWrite(settings::SettingsImage{}));
        WindowProbe::openSettingsFile(*m_form, file.toStdString());
        // The fields are shown one by one, but the count is made once: a screen reader must not
        // hear a count of changes that was never true.
        const auto countChanged = [&status] {
            const auto events = QTestAccessibility::events();
            return std::count_if(events.begin(), events.end(), [&status](QAccessibleEvent* e) {
                return e->object() == status.changes && e->type() == QAccessible::NameChanged;
            });
        };
        QCOMPARE(countChanged(), 0);
        m_form->setDevice(m_dir->filePath("no-such-port"));
        m_form->Btn_OpenClick();                               // "could not be opened"
        Find<TSpinEdit>(m_form, "startupangle")->setValue(91); // one field changed

        const QList<QLabel*> labels{status.port, status.message, status.changes};
        QVERIFY(status.port->text().endsWith(chinese ? QString::fromUtf8("无法打开")
                                                     : QStringLiteral("could not be opened")));
        for (int i = 0; i < labels.size(); ++i) {
            QLabel* label = labels[i];
            QVERIFY2(!label->text().isEmpty(), qPrintable(roles[i]));
            QCOMPARE(Accessible(label, QAccessible::Name), label->text());
            QCOMPARE(Accessible(label, QAccessible::Description), roles[i]);
            QAccessibleEvent changed(label, QAccessible::NameChanged);
            QVERIFY2(QTestAccessibility::containsEvent(&changed), qPrintable(roles[i]));
        }
        QCOMPARE(status.changes->text(), changes);
        // Each new text is also announced, wherever the focus is.
        for (QLabel* label : labels) {
            QTRY_VERIFY2(Announced(m_form.get()).join(" | ").contains(label->text()),
                         qPrintable(Announced(m_form.get()).join(" | ")));
        }
    }

    // A read-only field is heard whole and once: Qt's own line edit gives a screen reader a
    // text-attribute run per character, from which Orca drops the last one, and selects all of
    // its text when reached by Tab, which Orca hears before the focus. An empty one says so.
    void readOnlyFields_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("empty");
        QTest::newRow("English") << false << "empty";
        QTest::newRow("Chinese") << true << QString::fromUtf8("空");
    }
    void readOnlyFields() {
        QFETCH(bool, chinese);
        QFETCH(QString, empty);
        makeWindow(chinese);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* software = Find<QLineEdit>(m_form, "info_software");
        software->setFocus(Qt::TabFocusReason);
        QVERIFY(software->hasFocus());
        QVERIFY(Accessible(software, QAccessible::Description).startsWith(empty));

        software->setText(QStringLiteral("SW-V1.6.3"));
        software->setFocus(Qt::OtherFocusReason);
        Find<QLineEdit>(m_form, "info_hardware")->setFocus(Qt::TabFocusReason);
        software->setFocus(Qt::TabFocusReason);
        QVERIFY(!software->hasSelectedText());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(software);
        QVERIFY(iface->state().readOnly);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text != nullptr);
        int start = -1;
        int end = -1;
        text->attributes(3, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 9);
        QCOMPARE(text->text(start, end), QStringLiteral("SW-V1.6.3"));
        QVERIFY(!Accessible(software, QAccessible::Description).startsWith(empty));
    }

    // A menu item's shortcut reaches a screen reader where Orca reads it: the third field of
    // its key binding ("mnemonic;path;shortcut").
    void menuShortcuts() {
        makeWindow(false);
        QAccessibleInterface* item =
            QAccessible::queryAccessibleInterface(Find<QAction>(m_form, "ReadFille1"));
        QVERIFY(item != nullptr);
        QCOMPARE(item->role(), QAccessible::MenuItem);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Read from Fille"));
        QCOMPARE(item->parent()->object(), Find<QMenu>(m_form, "System1"));
        QAccessibleActionInterface* actions = item->actionInterface();
        QVERIFY(actions != nullptr);
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()).join(';'),
                 QStringLiteral(";;Ctrl+O"));
    }

    // The lights say on, off or blinking, and a change is announced.
    void lights_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("words"); // on, off, blinking
        QTest::newRow("English") << false
                                 << QStringList{"on", "off", "blinking",
                                                "Controller on-line: on. Read/Write: blinking"};
        QTest::newRow("Chinese") << true
                                 << QStringList{QString::fromUtf8("亮"), QString::fromUtf8("灭"),
                                                QString::fromUtf8("闪烁"),
                                                QString::fromUtf8("Controller on-line：亮. "
                                                                  "Read/Write：闪烁")};
    }
    void lights() {
        QFETCH(bool, chinese);
        QFETCH(QStringList, words);
        makeWindow(chinese);
        auto* link = Find<TShape>(m_form, "Shape1");
        auto* online = Find<TShape>(m_form, "Shape2");
        auto* activity = Find<TShape>(m_form, "Shape3");
        const QString announced = words[3];
        tick(1, 0);
        QCOMPARE(Accessible(link, QAccessible::Name), QStringLiteral("Link"));
        QCOMPARE(Accessible(link, QAccessible::Description), words[0]);
        QCOMPARE(Accessible(online, QAccessible::Description), words[1]);
        QCOMPARE(Accessible(activity, QAccessible::Description), words[1]);
        tick(1, 1, 1);
        QCOMPARE(Accessible(online, QAccessible::Description), words[0]);
        QCOMPARE(Accessible(activity, QAccessible::Description), words[2]);
        // A change is announced with the light's caption, what changes together at once.
        QTRY_VERIFY2(Announced(m_form.get()).join(" | ").contains(announced),
                     qPrintable(Announced(m_form.get()).join(" | ")));
        tick(1, 1, 1); // blinking hides the light every other tick: its words stay
        QCOMPARE(Accessible(activity, QAccessible::Description), words[2]);
        tick(0, 0);
        QCOMPARE(Accessible(link, QAccessible::Description), words[1]);
    }

    // Every field's accessible name is its caption, with its level or row where the caption is
    // shared, in the window's language, and it follows the switch.
    void fieldNames_data() {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("English") << false;
        QTest::newRow("Chinese") << true;
    }
    void fieldNames() {
        QFETCH(bool, chinese);
        makeWindow(chinese);
        for (int pass = 0; pass < 2; ++pass) {
            for (const settings::FieldValue& value : settings::EveryFieldValue()) {
                QWidget* field = FieldWidget(*m_form, value);
                QCOMPARE(FieldName(field), FieldAccessibleName(value));
            }
            for (const settings::TextField& text : settings::TextFields) {
                QCOMPARE(Accessible(Find<QWidget>(m_form, std::string(text.widget).c_str()),
                                    QAccessible::Name),
                         CaptionText(text.caption));
            }
            // After switching back, the names are those of the other language.
            const QString sample = Accessible(FieldWidget(*m_form, {&settings::levelSpeedLimit, 4}),
                                              QAccessible::Name);
            QCOMPARE(sample, chinese == (pass == 0) ? QString::fromUtf8("速度分档(%)，第 5 档")
                                                    : QStringLiteral("Speed Limit(%), level 5"));
            Find<QAction>(m_form, "EnglishChinese1")->trigger();
        }
    }

    // Tab goes through the groups in reading order (left column, then right, each from the
    // top) and within a group never back up and to the left.
    void tabOrderFollowsTheLayout() {
        makeWindow(false);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QList<QWidget*> chain;
        QWidget* start = Find<QWidget>(m_form, "info_hardware");
        for (QWidget* w = start;;) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
                chain << w;
            }
            w = w->nextInFocusChain();
            if (w == start) {
                break;
            }
        }
        const auto group = [](QWidget* w) {
            for (QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (auto* box = qobject_cast<QGroupBox*>(up)) {
                    return box;
                }
            }
            return static_cast<QGroupBox*>(nullptr);
        };
        const auto at = [this](QWidget* w) { return w->mapTo(m_form.get(), QPoint(0, 0)); };
        int fields = 0;
        for (int i = 1; i < chain.size(); ++i) {
            QGroupBox* before = group(chain[i - 1]);
            QGroupBox* after = group(chain[i]);
            if (before == nullptr || after == nullptr) {
                continue; // the tool bar and the menu
            }
            ++fields;
            const QPoint a = at(before == after ? chain[i - 1] : before);
            const QPoint b = at(before == after ? chain[i] : after);
            const QString step = chain[i - 1]->objectName() + " -> " + chain[i]->objectName();
            if (before == after) {
                QVERIFY2(b.y() > a.y() || b.x() > a.x(), qPrintable(step));
            } else {
                // The next group stands below in the same column or in the column to the right.
                QVERIFY2(b.x() > a.x() || (b.x() == a.x() && b.y() > a.y()), qPrintable(step));
            }
        }
        QVERIFY(fields > 30);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
