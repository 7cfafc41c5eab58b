#pragma once
#include "link/session.h"
#include "platform/app_paths.h"
#include "platform/serial_port.h"
#include "sheet/sheet_pdf.h"
#include "ui/app_state.h"
#include "ui/change_marks.h"
#include "ui/language.h"
#include "ui/status_line.h"
#include "ui/write_run.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QMainWindow>
#include <QString>
#include <QStringList>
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
// Where a window of the given size goes on a screen's available area: no larger than the area,
// centred in it, never partly off it.
QRect PlaceWindow(QSize wanted, const QRect& available);

// The width at which the button fits each of the captions beside its picture.
int WidthForCaptions(const QToolButton& button, const QStringList& captions);

// Makes the window's font the program's, hints excepted, before the window is made. Widgets made
// before they have a parent (the columns) then start with it, instead of being laid out again.
void UseWindowFont();
} // namespace ui

// The main window: binds the designed form's controls to its handlers. Fields are shown and
// collected by ui/codecs, marked by ChangeMarks, and a write runs in WriteRun.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // The device a port number opens.
    using PortResolver = std::function<QString(qint32 port)>;

    // exeDir is the program's folder; eBikeSet.ini, language.ini and the Temp folder of automatic
    // copies are where platform::UserFileLocations puts them.
    TForm1(ui::AppState& state, platform::Prompts& prompts, const QString& exeDir,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Replaces the mapping of port numbers to devices (the simulated debugger uses it).
    void setPortResolver(PortResolver resolver) { m_portResolver = std::move(resolver); }
    // Open Port opens this device, whatever port eBikeSet.ini names (ebikeset --device).
    void setDevice(const QString& device);

    platform::TComm& AVS1() { return m_avs1; }
    // The protocol over AVS1: link status, read counter and the settings image.
    proto::Session& protocol() { return m_session; }
    QTimer& Timer1() { return m_timer1; }
    QTimer& Timer2() { return m_timer2; }
    ui::StatusLine& status() { return *m_status; }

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
    // Loads a settings file (its name's bytes) into the image and the window, as Read from file
    // does.
    void openSettingsFile(const std::string& path);
    void writeBackToController(const std::string& path);
    // Marks every field whose value differs from the image and counts them in the status bar.
    void markChanges();
    // Shows values from code, then marks once: field by field, the count would pass through
    // figures that were never true, each one announced to a screen reader.
    void showValues(const std::function<void()>& show);

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setUpLook();
    void scrollColumns();
    void setUpAccessibility();
    // The texts added to the designed ones, and the fields' accessible names, in the language
    // now installed.
    void retranslate();
    void connectHandlers();
    void saveAutomaticCopy();
    // Feeds the write a tick or the frames just received; reports once it ends.
    void advanceWrite();
    // Over unwritten changes, whether to go on (discarding them), stay, or write them first
    // (offered on closing); no question when nothing is changed.
    enum class Unwritten { GoOn, Stay, WriteFirst };
    Unwritten askOverUnwrittenChanges(bool offerWrite);
    void finishWrite();
    // Each block Write All sends holds bytes of the controller or a file.
    bool writtenBlocksFilled() const;
    // What the controller on this link holds is no longer known (link lost, port closed).
    void forgetController();
    // Closes the port (Close Port, or the device is gone): nothing is linked any more, and a
    // write under way ends for the reason why.
    enum class PortState { Closed, Open, NotOpened, Removed };
    void releasePort(PortState state, const std::string& why);
    void showPortStatus(PortState state);
    void endRead();
    // The controller Write All goes to and each setting it will change there, level passes
    // included.
    QString writeAllDetails();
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
    ui::AppState& m_state;
    platform::Prompts& m_prompts;
    const platform::UserFiles m_files;
    const QString m_exeDir; // the folder of eBikeSet.ini and language.ini
    PortResolver m_portResolver;
    QString m_device; // set by setDevice
    QWidget* m_wheelPopup = nullptr;
    bool m_reading = false; // a Read All is under way
    bool m_showingValues = false;
    std::unique_ptr<ui::StatusLine> m_status;
    ui::ChangeMarks m_marks;
    ui::WriteRun m_write;
    // What the controller on this link holds: its last complete read or verified write.
    std::optional<settings::SettingsImage> m_controller;
    QString m_shownFile; // the file the fields come from, when not from the controller
    // Where the fields come from since the last read, for the history: a profile applied (and
    // its file's SHA-256) or an automatic copy to write back.
    struct WriteSource {
        QString profile;
        QString profileSha256;
        QString restoring; // the automatic copy in the fields, to be written back
    } m_source;
    // The last write the controller confirmed and what it held before, for the settings sheet;
    // gone once anything is read, loaded or changed.
    std::optional<sheet::ChangedToday> m_changedToday;
    bool m_shown = false;
    bool m_closeAfterWrite = false; // the window closes once the write is confirmed
};
