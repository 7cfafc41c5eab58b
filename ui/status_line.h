#pragma once
#include <QString>

class QLabel;
class QMainWindow;
class QProgressBar;

// The window's status bar: the port, the last thing that happened, a read's progress and the
// count of changed fields. Screen readers read its texts as well.
class StatusLine {
  public:
    explicit StatusLine(QMainWindow& window);

    void showPort(const QString& text);
    void say(const QString& text);
    void showChanges(int count);
    void startProgress();
    void setProgress(int responses);
    void endProgress();

    QLabel* port = nullptr;
    QLabel* message = nullptr;
    QLabel* changes = nullptr;
    QProgressBar* progress = nullptr;
};
