#pragma once
#include <QApplication>

namespace platform {

class Prompts;

// Last net for an exception that escapes an unguarded handler: it ends that event and shows the
// standard error box. Handlers that may throw are wrapped with RunGuarded at their connection.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv, Prompts& prompts);
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    Prompts& m_prompts;
};

} // namespace platform
