#pragma once
#include "rules/profile.h"
#include "sheet/sheet_pdf.h"
#include "ui/form_context.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <string>

namespace ui {

class WriteAll;

// The window's commands on files: settings files, backups, the settings sheet and profiles.
class FileActions {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

  public:
    FileActions(FormContext& context, WriteAll& write);

    void readFile();
    void saveToFile();
    void compareWithFile();
    void backups();
    void exportSheet();
    void applyProfile();
    void saveAsProfile();
    // Loads a settings file (its name's bytes) into the image and the window, as Read from file
    // does.
    void openSettingsFile(const std::string& path);
    // A copy goes back to the controller it was taken from, through Write All's confirmation,
    // and is recorded in the history as a restore.
    void writeBackToController(const std::string& path);

  private:
    // The sheet's page without the settings: the note on where they come from and the people's
    // lines; nothing when the user cancels or nothing complete was read.
    std::optional<sheet::SheetPage> askSheetPage();
    void saveSheet(const sheet::SheetPage& page);
    // The profile file the user picks, read and checked; nothing when refused or cancelled.
    struct PickedProfile {
        QString name;
        QString sha256;
        settings::Profile profile;
        rules::WheelSizes sizes = rules::WheelSizes::Listed;
    };
    std::optional<PickedProfile> pickProfile();
    void refuseProfile(const QString& shown, const QString& errors) const;
    // Whether the profile is meant for the controller; says why not.
    bool profileFits(const settings::Profile& profile, const QString& shown);
    QString startFolder() const;

    FormContext& m_context;
    WriteAll& m_write;
};

} // namespace ui
