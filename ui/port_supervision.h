#pragma once
#include "ui/form_context.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <string>

namespace platform {
class TComm;
} // namespace platform

namespace ui {

class WriteAll;

// The port and what the supervision tick sees over it: Open Port, Close Port, a debugger
// removed, the lights, the buttons, and Read All from its start to its automatic copy.
class PortSupervision {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

  public:
    // The device a port number opens.
    using PortResolver = std::function<QString(qint32 port)>;
    enum class PortState { Closed, Open, NotOpened, Removed };

    PortSupervision(FormContext& context, platform::TComm& port, WriteAll& write);

    void setPortResolver(PortResolver resolver) { m_portResolver = std::move(resolver); }
    // Open Port opens this device, whatever port eBikeSet.ini names.
    void setDevice(const QString& device);

    void open();
    // Closes the port (Close Port, or the device is gone): nothing is linked any more, and a
    // write under way ends for the reason why.
    void release(PortState state, const std::string& why);
    // The port's line in the status bar, after its settings may have changed.
    void showPortStatus();
    void startRead();
    // Follows a read, paints the lights and enables the buttons.
    void tick();

  private:
    void showPortStatus(PortState state);
    void endOfRead();
    void saveAutomaticCopy();
    void enableCommands(bool opened);

    FormContext& m_context;
    platform::TComm& m_port;
    WriteAll& m_write;
    PortResolver m_portResolver;
    QString m_device; // set by setDevice
};

} // namespace ui
