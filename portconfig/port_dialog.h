#pragma once
#include "platform/port_map.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace platform {
class Prompts;
} // namespace platform
class QKeyEvent;
class QShowEvent;
namespace Ui {
class TF_UartSet;
} // namespace Ui

namespace portconfig {

// Where the dialog gets the serial ports present. Empty: the system's list, with the [Ports]
// entries of eBikeSet.ini in exeDir.
using PortListProvider = std::function<QList<platform::PortInfo>()>;

// The port settings dialog: lists the ports present with their devices, preselects the stored
// one and stores the chosen number in eBikeSet.ini, and for an adapter that has a stable name,
// that name under [Ports]. A typed device path that exists is kept under [Ports] too, with a
// number of its own (PortNumberForDevice), which becomes the port.
class TF_UartSet : public QDialog {
    Q_OBJECT

  public:
    TF_UartSet(platform::Prompts& prompts, const QString& exeDir, PortListProvider ports = {},
               QWidget* parent = nullptr);
    ~TF_UartSet() override;

  public slots:
    void FormShow();
    // Throws platform::IniWriteError when eBikeSet.ini cannot be written; the dialog stays open.
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showDevice(const QString& text);
    // Throws platform::IniWriteError as Button1Click does.
    void saveDevice(const QString& device);

    const std::unique_ptr<Ui::TF_UartSet> m_form;
    Ui::TF_UartSet& m_ui;
    platform::Prompts& m_prompts;
    const QString m_exeDir;
    PortListProvider m_ports;
    QList<platform::PortInfo> m_listed;
    bool m_shown = false;
};

// The menu command "Uart Port Set": runs the dialog modally, destroys it, then marks
// eBikeSet.ini hidden whether the user saved or not. The dialog has no owner; it is only
// centred on centreOn when given.
void RunPortSettingsDialog(platform::Prompts& prompts, const QString& exeDir,
                           QWidget* centreOn = nullptr, PortListProvider ports = {});

} // namespace portconfig
