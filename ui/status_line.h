#pragma once
#include <QCoreApplication>
#include <QString>

#include <functional>

class QLabel;
class QMainWindow;
class QProgressBar;

namespace platform {
class Announcer;
}

namespace ui {

// The window's status bar: the port, the last thing that happened, a read's progress and the
// count of changed fields. A screen reader hears each label as what it says and learns which
// label it is from its description ("Port", "Status", "Changes"); a new text is announced as it
// appears, wherever the focus is. The texts are kept as how to make them, so they follow the
// language switch.
class StatusLine {
    Q_DECLARE_TR_FUNCTIONS(StatusLine)

  public:
    using Text = std::function<QString()>;

    explicit StatusLine(QMainWindow& window);

    void showPort(Text text);
    void say(Text text);
    // A new count is announced, after `why` where given (the field that became marked).
    void showChanges(int count, const QString& why = {});
    // Tells a screen reader of a change that the bar does not show (a light).
    void announce(const QString& text);
    // Fields changed and not written yet, as last shown.
    int changeCount() const { return m_changes; }
    void startProgress();
    void setProgress(int responses);
    void endProgress();
    // Makes every text again in the language now installed.
    void retranslate();

    QLabel* port = nullptr;
    QLabel* message = nullptr;
    QLabel* changes = nullptr;
    QProgressBar* progress = nullptr;

  private:
    // Shows a new text and announces it.
    void showText(QLabel* label, const QString& text);
    void showCount();

    platform::Announcer* m_announcer = nullptr;
    Text m_port;
    Text m_message;
    int m_changes = 0;
};

} // namespace ui
