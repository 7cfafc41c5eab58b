#pragma once
#include <QCoreApplication>
#include <QString>

#include <functional>

class QLabel;
class QMainWindow;
class QProgressBar;

namespace ui {

// The window's status bar: the port, the last thing that happened, a read's progress and the
// count of changed fields. A screen reader hears each label as what it says (its accessible name
// is its text, announced when it changes) and learns which label it is from its description
// ("Port", "Status", "Changes"). The texts are kept as how to make them, so they follow the
// language switch.
class StatusLine {
    Q_DECLARE_TR_FUNCTIONS(StatusLine)

  public:
    using Text = std::function<QString()>;

    explicit StatusLine(QMainWindow& window);

    void showPort(Text text);
    void say(Text text);
    void showChanges(int count);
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
    Text m_port;
    Text m_message;
    int m_changes = 0;
};

} // namespace ui
