#pragma once
#include "ui/form_context.h"
#include "ui/write_run.h"

#include <QCoreApplication>
#include <QString>

#include <string>

namespace platform {
class TComm;
} // namespace platform

namespace ui {

// Write All from the window: asks, sends the fields' values through a WriteRun, follows it with
// the ticks and the frames, and says how it ended.
class WriteAll {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

  public:
    WriteAll(FormContext& context, const platform::TComm& port);

    // Asks, then sends; the end comes with the ticks and the frames when not at once.
    void start();
    // The window closes once this write is confirmed.
    void setCloseAfter(bool close) { m_closeAfter = close; }
    // Feeds the write a tick or the frames just received; reports once it ends.
    void advance();
    // Reports the write once it has ended.
    void finish();
    bool running() const { return m_run.running(); }
    void objectStored(const settings::Block& block) { m_run.objectStored(block); }
    void portLost(const std::string& why) { m_run.portLost(why); }
    QString saveCopy(const settings::SettingsImage& image) { return m_run.saveCopy(image); }

  private:
    // The controller Write All goes to and each setting it will change there, level passes
    // included.
    QString details();
    // Keeps what the controller holds before the write; false (and says why) when it cannot.
    bool keepBeforeCopy(QString& path);
    // Sends the frames a pause apart while the port's events run; the user's input waits.
    void sendFrames();

    FormContext& m_context;
    const platform::TComm& m_port;
    WriteRun m_run;
    bool m_closeAfter = false;
};

} // namespace ui
