#pragma once
#include "link/session.h"
#include "platform/serial_port.h"
#include "ui/app_state.h"
#include "ui/language.h"
#include "ui/port_supervision.h"

#include <memory>
#include <utility>

#include <QMainWindow>
#include <QString>
#include <QTimer>

class QAction;
class QToolButton;
namespace Ui {
class TForm1;
} // namespace Ui
namespace platform {
class Prompts;
} // namespace platform
namespace ui {
class FileActions;
class FormContext;
class StatusLine;
class WriteAll;
} // namespace ui

// The main window: binds the designed form's controls to its handlers, which the window's parts
// carry out: PortSupervision the port, the tick and Read All, WriteAll the write, FileActions
// files, the sheet and profiles.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    using PortResolver = ui::PortSupervision::PortResolver;

    // exeDir is the program's folder; eBikeSet.ini, language.ini and the Temp folder of automatic
    // copies are where platform::UserFileLocations puts them.
    TForm1(ui::AppState& state, platform::Prompts& prompts, const QString& exeDir,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Replaces the mapping of port numbers to devices (the simulated debugger uses it).
    void setPortResolver(PortResolver resolver);
    // Open Port opens this device, whatever port eBikeSet.ini names (ebikeset --device).
    void setDevice(const QString& device);

    // Gives rimzise_mm the circumference limits of a wheel-size row and pulls its value inside
    // them; a row outside the table changes nothing.
    void ApplyWheelLimits(int row);

  public slots:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Btn_OpenClick();
    void ClosePort1Click();
    void Btn_ReadClick();
    void Btn_Save1Click();
    void rimzise_inchCloseUp();
    void SpinESpinEdit_6011_49Change();
    void SpinESpinEdit_6011_40Change();
    void SpinEdit_6010_1Change();
    void UartSet1Click();
    void EnglishChinese1Click();
    void ReadFille1Click();
    void Savetofile1Click();
    void Timer1Timer();
    void Timer2Timer();
    void AVS1ReceiveData(const QByteArray& bytes);
    void AVS1RequestHangup();
    void SettingsGuide1Click();
    void OpenBackupFolder1Click();
    void About1Click();
    void VerifyAfterWrite1Click();
    void CompareWithFile1Click();
    void Backups1Click();
    void ExportSheet1Click();
    void ApplyProfile1Click();
    void SaveAsProfile1Click();

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Tests reach what no widget shows through it.
    friend class WindowProbe;

    void retranslate();
    void connectHandlers();
    void connectFields();
    // The menu items that stand for the tool bar's buttons.
    std::array<std::pair<QAction*, QToolButton*>, 3> commandActions();

    const std::unique_ptr<Ui::TForm1> m_form;
    Ui::TForm1& m_ui;
    platform::TComm m_avs1{this};
    proto::Session m_session;
    QTimer m_timer1{this};    // supervision tick, 250 ms, runs from creation
    QTimer m_timer2{this};    // wheel-size close-up delay, 50 ms, stopped until the list closes
    int m_wheelTickCount = 0; // ticks of Timer2 since the wheel-size list last closed

    ui::Translations m_translations;
    std::unique_ptr<ui::StatusLine> m_status;
    // Made once the form is set up, in this order: each part uses those before it.
    std::unique_ptr<ui::FormContext> m_context;
    std::unique_ptr<ui::WriteAll> m_write;
    std::unique_ptr<ui::PortSupervision> m_port;
    std::unique_ptr<ui::FileActions> m_files;
    QWidget* m_wheelPopup = nullptr;
    bool m_shown = false;
};
