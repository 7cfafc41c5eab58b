/*
 * Guards the whole event dispatch: notify catches any std::exception a handler lets out, and the
 * event then reports false, as not handled; other thrown types pass through.
 */
#include "platform/widgets/application.h"

#include "platform/widgets/prompts.h"

#include <exception>

namespace platform {

Application::Application(int& argc, char** argv, Prompts& prompts)
    : QApplication(argc, argv), m_prompts(prompts) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        m_prompts.errorBox(activeWindow(), QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace platform
