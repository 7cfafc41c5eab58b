// Drives an installed ebikeset as a user would, from inside its process: a Qt generic plugin
// that the installed-copy check loads with
//   QT_PLUGIN_PATH=DIR QT_QPA_GENERIC_PLUGINS=ebikesetdriver:SCENARIO
// and that finds the window's controls by their names. Every message box is logged on standard
// error as "box: ICON | TITLE | TEXT | INFORMATIVE" and answered (Yes to a question, OK
// otherwise, Discard where the box offers it instead). DRIVER_OUT names a folder for pictures of
// the port dialog and the boxes, DRIVER_PORT the text to choose in the port dialog.
//   session   switch the language, choose the port, Open Port, Read All, Write All, close
//   openfail  Open Port, expecting the warning, then close
//   read      Open Port, Read All, wait for the notice of the copy, edit a field, then close;
//             logs the port's status text and keeps a picture of the window at the end
//   hold      open the port dialog and leave it open (for ending the program from outside)
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

void Log(const QString& line) {
    std::fprintf(stderr, "driver: %s\n", qPrintable(line));
    std::fflush(stderr);
}

QMainWindow* Window() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("TForm1") && w->isVisible()) {
            return qobject_cast<QMainWindow*>(w);
        }
    }
    return nullptr;
}

template <class T> T* Control(const char* name) {
    QMainWindow* window = Window();
    return window != nullptr ? window->findChild<T*>(QLatin1String(name)) : nullptr;
}

void Click(QAbstractButton* button) {
    // From the event loop, so a modal box it opens does not stop the driver's own steps.
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void Save(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("DRIVER_OUT");
    if (!dir.isEmpty()) {
        widget->grab().save(dir + QLatin1Char('/') + name);
    }
}

class Driver : public QObject {
  public:
    explicit Driver(const QString& scenario) : m_scenario(scenario) {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        buildSteps(scenario);
        m_clock.start();
        m_timer.start();
    }

  private:
    // A step returns true once done; it runs again on the next tick otherwise.
    using Step = std::function<bool()>;

    void buildSteps(const QString& scenario) {
        m_steps.push_back([] { return Window() != nullptr; });
        if (scenario == QLatin1String("session")) {
            m_steps.push_back([] {
                Control<QAction>("EnglishChinese1")->trigger();
                Log("language switched: Open Port reads " +
                    Control<QToolButton>("Btn_Open")->text());
                return true;
            });
            m_steps.push_back([] {
                QMetaObject::invokeMethod(Control<QAction>("UartSet1"), &QAction::trigger,
                                          Qt::QueuedConnection);
                return true;
            });
            m_steps.push_back([] { return choosePort(); });
            m_steps.push_back([this] { return clickWhenEnabled("Btn_Open"); });
            m_steps.push_back([this] { return linkUp() && clickWhenEnabled("Btn_Read"); });
            m_steps.push_back([this] { return m_boxes > 0; }); // the notice of the copy
            m_steps.push_back([this] { return clickWhenEnabled("Btn_Save"); });
            m_steps.push_back([this] { return m_boxes > 1; }); // the question
        } else if (scenario == QLatin1String("read")) {
            m_steps.push_back([this] { return clickWhenEnabled("Btn_Open"); });
            m_steps.push_back([this] { return linkUp() && clickWhenEnabled("Btn_Read"); });
            m_steps.push_back([] {
                for (QLabel* label : Window()->findChildren<QLabel*>()) {
                    if (label->accessibleDescription() == QLatin1String("Port")) {
                        Log("port status: " + label->text());
                    }
                }
                return true;
            });
            m_steps.push_back([this] { return m_boxes > 0; });
            m_steps.push_back([] {
                if (QApplication::activeModalWidget()) {
                    return false;
                }
                auto* angle = Control<QSpinBox>("startupangle");
                angle->setValue(angle->value() + 1);
                return true;
            });
            m_steps.push_back([] {
                Save(Window(), QStringLiteral("read-window.png")); // laid out since the edit
                return true;
            });
        } else if (scenario == QLatin1String("hold")) {
            m_steps.push_back([] {
                QMetaObject::invokeMethod(Control<QAction>("UartSet1"), &QAction::trigger,
                                          Qt::QueuedConnection);
                return true;
            });
            m_steps.push_back([] {
                const bool shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (shown) {
                    Log("holding the port dialog open");
                }
                return shown;
            });
            m_closeWhenDone = false;
        } else {
            m_steps.push_back([this] { return clickWhenEnabled("Btn_Open"); });
            m_steps.push_back([this] { return m_boxes > 0; });
        }
    }

    static bool choosePort() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->inherits("portconfig::TF_UartSet") || !w->isVisible()) {
                continue;
            }
            auto* combo = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            QStringList items;
            for (int i = 0; i < combo->count(); ++i) {
                items << combo->itemText(i);
            }
            combo->setEditText(qEnvironmentVariable("DRIVER_PORT"));
            Log("port dialog lists " + items.join(", ") + "; " + combo->currentText() + " shows " +
                w->findChild<QLabel*>(QStringLiteral("DeviceLabel"))->text());
            combo->showPopup();
            Save(w, QStringLiteral("port-dialog.png"));
            if (QWidget* popup = combo->view()->window(); popup != w) {
                Save(popup, QStringLiteral("port-list.png"));
            }
            combo->hidePopup();
            combo->setEditText(qEnvironmentVariable("DRIVER_PORT"));
            Click(w->findChild<QAbstractButton*>(QStringLiteral("Button1")));
            return true;
        }
        return false;
    }

    // The Link and Controller on-line lights are green: a Read All now finds the controller,
    // however slowly the first status frame came (a sanitizer build on a busy machine).
    static bool linkUp() {
        for (const char* light : {"Shape1", "Shape2"}) {
            QWidget* shape = Control<QWidget>(light);
            if (shape == nullptr || shape->property("brushColor").value<QColor>() != Qt::green) {
                return false;
            }
        }
        return true;
    }

    bool clickWhenEnabled(const char* name) {
        QToolButton* button = Control<QToolButton>(name);
        if (button == nullptr || !button->isEnabled() || QApplication::activeModalWidget()) {
            return false;
        }
        Log(QStringLiteral("click %1").arg(button->text()));
        Click(button);
        return true;
    }

    void answerBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->property("answered").toBool()) {
            return;
        }
        box->setProperty("answered", true);
        ++m_boxes;
        static const char* const kIcons[] = {"NoIcon", "Information", "Warning", "Critical",
                                             "Question"};
        Log(QStringLiteral("box: %1 | %2 | %3 | %4")
                .arg(QLatin1String(kIcons[box->icon()]), box->windowTitle(), box->text(),
                     box->informativeText())
                .replace(QLatin1String("\r\n"), QLatin1String("\\n"))
                .replace(QLatin1Char('\n'), QLatin1String("\\n")));
        Save(box, QStringLiteral("%1-box-%2.png").arg(m_scenario).arg(m_boxes));
        QAbstractButton* answer = box->button(QMessageBox::Yes);
        if (answer == nullptr) {
            answer = box->button(QMessageBox::Ok);
        }
        for (QAbstractButton* button : box->buttons()) {
            if (answer == nullptr && box->buttonRole(button) == QMessageBox::DestructiveRole) {
                answer = button; // Discard, over changes not written
            }
        }
        Click(answer);
    }

    void tick() {
        answerBox();
        if (m_next < m_steps.size()) {
            if (m_steps[m_next]()) {
                ++m_next;
                m_clock.restart();
            } else if (m_clock.elapsed() > 20000) {
                Log(QStringLiteral("step %1 did not finish").arg(m_next));
                QCoreApplication::exit(3);
            }
            return;
        }
        // Done: let the write settle, then close the window as the user would.
        if (m_closeWhenDone && m_clock.elapsed() > 1500 && !QApplication::activeModalWidget() &&
            Window()) {
            Log("closing the window");
            // From the event loop, so a box the closing opens is answered.
            QMetaObject::invokeMethod(Window(), &QWidget::close, Qt::QueuedConnection);
            m_clock.restart();
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_boxes = 0;
    bool m_closeWhenDone = true;
    QString m_scenario;
};

} // namespace

class WindowDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_driver.json")

  public:
    QObject* create(const QString& key, const QString& options) override {
        return key == QLatin1String("ebikesetdriver") ? new Driver(options) : nullptr;
    }
};

#include "window_driver.moc"
