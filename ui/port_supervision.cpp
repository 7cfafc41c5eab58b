#include "ui/port_supervision.h"

#include "platform/port_map.h"
#include "platform/port_open_failure.h"
#include "platform/serial_port.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "portconfig/port_settings.h"
#include "ui/language.h"
#include "ui/status_line.h"
#include "ui/write_all.h"
#include "ui_TForm1.h"

#include <QDir>
#include <QMainWindow>

using namespace ui;
using platform::Prompts;

namespace {

const QColor kSilver(192, 192, 192);
const QColor kLime(0, 255, 0);

} // namespace

PortSupervision::PortSupervision(FormContext& context, platform::TComm& port, WriteAll& write)
    : m_context(context), m_port(port), m_write(write),
      m_portResolver([dir = context.exeDir](qint32 number) {
          return platform::PortDevicePath(number, portconfig::PortSettingsPath(dir));
      }) {
    showPortStatus(PortState::Closed);
}

void PortSupervision::setDevice(const QString& device) {
    m_device = device;
    m_portResolver = [device](qint32) { return device; };
    showPortStatus(PortState::Closed);
}

void PortSupervision::enableCommands(bool opened) {
    m_context.ui.Btn_Read->setEnabled(opened);
    m_context.ui.Btn_Save->setEnabled(opened);
    m_context.ui.Btn_Open->setEnabled(!opened);
}

void PortSupervision::open() {
    FormContext& c = m_context;
    m_port.CommName = m_portResolver(portconfig::ReadPortNumber(c.exeDir));
    try {
        m_port.open();
    } catch (const platform::CommOpenError& error) {
        // The component's own text means little to the user: say why and what to do.
        enableCommands(false);
        showPortStatus(PortState::NotOpened);
        c.prompts.warning(&c.window, MessageText(Message::OpenPortError, c.state.languageFlag),
                          MessageText(Message::WarningTitle, c.state.languageFlag),
                          platform::ExplainPortOpenFailure(m_port.CommName, error.error(),
                                                           QString::fromStdString(error.what()))
                              .text());
        return;
    }
    enableCommands(true);
    c.forgetController();
    showPortStatus(PortState::Open);
}

void PortSupervision::release(PortState state, const std::string& why) {
    enableCommands(false);
    m_context.session.status().controllerOnline = 0;
    m_context.session.status().debuggerLinked = 0;
    m_context.state.settingsRead = false;
    m_port.close();
    m_context.forgetController();
    m_context.endRead();
    m_write.portLost(why);
    showPortStatus(state);
}

void PortSupervision::startRead() {
    FormContext& c = m_context;
    if (!c.session.status().debuggerLinked || !c.session.status().controllerOnline) {
        c.prompts.warning(&c.window,
                          QStringLiteral("Debugger disconnect or controller is off-line"),
                          Prompts::warringTitle());
        return;
    }
    // Only blocks of this read count: a block missed now must not stand in for this
    // controller's with bytes of another one.
    c.state.blockFilled.fill(false);
    c.changedToday.reset();
    c.session.sendReadAll();
    c.startRead();
}

void PortSupervision::tick() {
    FormContext& c = m_context;
    const proto::LinkStatus& link = c.session.status();
    if (c.reading) {
        c.status.setProgress(c.session.readCounter());
    }
    // A read-back belongs to the write: no automatic copy for it.
    if (c.session.readCounter() == proto::responsesPerRead && !m_write.running()) {
        endOfRead();
    }
    // An indicator repaints only when its colour changes; it says its state in words, which
    // screen readers read, and a change is announced with its caption.
    const auto paint = [&c](TShape* shape, const QLabel* caption, bool on, const QString& onWords) {
        const QString words = on ? onWords : tr("off");
        shape->setStateText(words);
        if (shape->setBrushColor(on ? kLime : kSilver)) {
            c.status.announce(tr("%1: %2").arg(caption->text(), words));
        }
    };
    paint(c.ui.Shape1, c.ui.Label2, link.debuggerLinked, tr("on"));
    paint(c.ui.Shape2, c.ui.Label4, link.controllerOnline, tr("on"));
    if (!link.debuggerLinked || !link.controllerOnline) {
        c.state.settingsRead = false;
        c.forgetController();
        c.endRead();
    }
    const bool busy = link.busy();
    paint(c.ui.Shape3, c.ui.Label16, busy, tr("blinking"));
    c.ui.Shape3->setHidden(busy && !c.ui.Shape3->isHidden());
    const bool ready = !busy && link.controllerOnline && link.debuggerLinked && !m_write.running();
    c.ui.Btn_Read->setEnabled(ready);
    c.ui.Btn_Save->setEnabled(ready);
}

void PortSupervision::endOfRead() {
    FormContext& c = m_context;
    c.session.setReadCounter(0);
    c.endRead();
    if (c.allBlocksFilled()) {
        c.controller = c.session.image();
        c.shownFile.clear();
        c.source = {};
    }
    if (!c.state.settingsRead) {
        saveAutomaticCopy();
    } else {
        c.status.say(
            [] { return tr("All settings read; no automatic copy, as they were read already"); });
    }
}

void PortSupervision::saveAutomaticCopy() {
    FormContext& c = m_context;
    const QString path = m_write.saveCopy(c.session.image());
    c.status.say([path] { return tr("Automatic copy: %1").arg(QDir::toNativeSeparators(path)); });
    c.prompts.information(&c.window,
                          MessageText(Message::ReadFinishedPrefix, c.state.languageFlag) +
                              QDir::toNativeSeparators(path),
                          MessageText(Message::NoticeTitle, c.state.languageFlag));
    // Only once the notice is closed: ticks go on while it is open.
    c.state.settingsRead = true;
}

void PortSupervision::showPortStatus() {
    showPortStatus(m_port.isOpen() ? PortState::Open : PortState::Closed);
}

void PortSupervision::showPortStatus(PortState state) {
    const auto words = [state] {
        switch (state) {
        case PortState::Open:
            return tr("open");
        case PortState::NotOpened:
            return tr("could not be opened");
        case PortState::Removed:
            return tr("closed: the debugger was removed");
        case PortState::Closed:
            break;
        }
        return tr("closed");
    };
    if (!m_device.isEmpty()) {
        m_context.status.showPort([device = m_device, words] {
            //: the status bar: a device, the state of the port
            return tr("%1: %2").arg(device, words());
        });
        return;
    }
    const qint32 port = portconfig::ReadPortNumber(m_context.exeDir);
    const QString device = m_portResolver(port);
    m_context.status.showPort([port, device, words] {
        //: the status bar: a port, its device, the state of the port
        return tr("%1 (%2): %3")
            .arg(platform::PortName(port), device.isEmpty() ? tr("no device") : device, words());
    });
}
