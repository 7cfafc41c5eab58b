#pragma once
#include "link/session.h"
#include "platform/app_paths.h"
#include "sheet/sheet_pdf.h"
#include "ui/app_state.h"
#include "ui/change_marks.h"

#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QString>

class QMainWindow;
namespace Ui {
class TForm1;
} // namespace Ui
namespace platform {
class Prompts;
} // namespace platform

namespace ui {

class StatusLine;

// Where the fields come from since the last read, for the history: a profile applied (and its
// file's SHA-256) or an automatic copy to write back.
struct WriteSource {
    QString profile;
    QString profileSha256;
    QString restoring; // the automatic copy in the fields, to be written back
};

// What the window's parts share: the designed form, the services the window was made with, and
// what is known of the controller on its link. The window owns it and everything it refers to.
class FormContext {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

  public:
    // exeDir is the program's folder; eBikeSet.ini, language.ini and the Temp folder of automatic
    // copies are where platform::UserFileLocations puts them.
    FormContext(QMainWindow& window, Ui::TForm1& form, platform::Prompts& prompts, AppState& state,
                proto::Session& session, StatusLine& status, const QString& exeDir);

    // A warning box titled in the window's language.
    void warn(const QString& text) const;
    // What the controller on this link holds is no longer known (link lost, port closed).
    void forgetController();
    void startRead();
    void endRead();
    // Every block holds bytes of the controller or a file.
    bool allBlocksFilled() const;
    // Each block Write All sends holds bytes of the controller or a file.
    bool writtenBlocksFilled() const;
    // Over unwritten changes, whether to go on (discarding them), stay, or write them first
    // (offered on closing); no question when nothing is changed.
    enum class Unwritten { GoOn, Stay, WriteFirst };
    Unwritten askOverUnwrittenChanges(bool offerWrite);
    // Marks every field whose value differs from the image and counts them in the status bar.
    void markChanges();
    // Shows values from code, then marks once: field by field, the count would pass through
    // figures that were never true, each one announced to a screen reader.
    void showValues(const std::function<void()>& show);

    QMainWindow& window; // the form: its fields, and the owner of its boxes
    Ui::TForm1& ui;
    platform::Prompts& prompts;
    AppState& state;
    proto::Session& session;
    StatusLine& status;
    const platform::UserFiles files;
    const QString exeDir; // the folder of eBikeSet.ini and language.ini

    // What the controller on this link holds: its last complete read or verified write.
    std::optional<settings::SettingsImage> controller;
    QString shownFile; // the file the fields come from, when not from the controller
    WriteSource source;
    // The last write the controller confirmed and what it held before, for the settings sheet;
    // gone once anything is read, loaded or changed.
    std::optional<sheet::ChangedToday> changedToday;
    bool reading = false; // a Read All, or a write's read-back, is under way

  private:
    ChangeMarks m_marks;
    bool m_showingValues = false;
};

} // namespace ui
