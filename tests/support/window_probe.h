#pragma once
#include "ui/file_actions.h"
#include "ui/form_context.h"
#include "ui/main_window.h"
#include "ui/status_line.h"

#include <string>

// What the tests reach in the window that no widget shows: the protocol session over its port,
// its timers and status line, and a file loaded without the file dialog.
class WindowProbe {
  public:
    static proto::Session& session(TForm1& form) { return form.m_session; }
    static platform::TComm& port(TForm1& form) { return form.m_avs1; }
    static QTimer& supervisionTimer(TForm1& form) { return form.m_timer1; }
    static QTimer& wheelTimer(TForm1& form) { return form.m_timer2; }
    static ui::StatusLine& status(TForm1& form) { return *form.m_status; }
    static void openSettingsFile(TForm1& form, const std::string& path) {
        form.m_files->openSettingsFile(path);
    }
    static void markChanges(TForm1& form) { form.m_context->markChanges(); }
};
