#include "ui/file_actions.h"

#include "platform/whole_file.h"
#include "platform/widgets/prompts.h"
#include "portconfig/port_settings.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/profile.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "ui/backups_dialog.h"
#include "ui/codecs.h"
#include "ui/differences_dialog.h"
#include "ui/file_proposals.h"
#include "ui/input_errors.h"
#include "ui/language.h"
#include "ui/status_line.h"
#include "ui/write_all.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <algorithm>

using namespace ui;

namespace {

const QString kSettingsFilter = QStringLiteral("controller settings *.can|*.can");

} // namespace

FileActions::FileActions(FormContext& context, WriteAll& write)
    : m_context(context), m_write(write) {}

QString FileActions::startFolder() const {
    return StartFolder(portconfig::ReadLastFolder(m_context.exeDir));
}

void FileActions::readFile() {
    if (m_context.askOverUnwrittenChanges(false) == FormContext::Unwritten::Stay) {
        return;
    }
    const QString name =
        m_context.prompts.openFileName(&m_context.window, kSettingsFilter, startFolder());
    if (name.isEmpty()) {
        return;
    }
    try {
        openSettingsFile(QFile::encodeName(name).toStdString());
    } catch (const settings::SettingsFileError&) {
        m_context.status.say(
            [name] { return tr("Not read: %1").arg(QDir::toNativeSeparators(name)); });
        throw; // the error box says why
    }
    portconfig::WriteLastFolder(m_context.exeDir, QFileInfo(name).absolutePath());
}

void FileActions::openSettingsFile(const std::string& path) {
    FormContext& c = m_context;
    settings::LoadSettingsFile(path, c.session.image());
    c.state.blockFilled.fill(true);
    c.changedToday.reset();
    c.shownFile = QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
    c.source = {};
    c.status.say([file = c.shownFile] {
        return tr("Showing the file %1, not the controller's settings").arg(file);
    });
    c.showValues([&c] { ShowAllBlocks(c.window, c.session.image()); });
}

void FileActions::saveToFile() {
    FormContext& c = m_context;
    const QString proposed =
        QDir(startFolder()).filePath(ProposedFileName(c.session.image(), QDate::currentDate()));
    QString name = c.prompts.saveFileName(&c.window, kSettingsFilter, proposed);
    if (name.isEmpty()) {
        return;
    }
    // A name picked in the dialog usually has the extension already.
    if (!name.endsWith(QStringLiteral(".can"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".can");
    }
    try {
        settings::SaveSettingsFile(QFile::encodeName(name).toStdString(), c.session.image());
    } catch (const settings::SettingsFileError&) {
        c.status.say([name] { return tr("Not saved to %1").arg(QDir::toNativeSeparators(name)); });
        throw; // the error box says why
    }
    c.status.say([name] { return tr("Saved to %1").arg(QDir::toNativeSeparators(name)); });
    if (c.writtenBlocksFilled()) {
        c.state.settingsRead = true;
    }
    portconfig::WriteLastFolder(c.exeDir, QFileInfo(name).absolutePath());
}

void FileActions::compareWithFile() {
    FormContext& c = m_context;
    const QString name = c.prompts.openFileName(&c.window, kSettingsFilter, startFolder());
    if (name.isEmpty()) {
        return;
    }
    settings::SettingsImage file;
    settings::LoadSettingsFile(QFile::encodeName(name).toStdString(), file);
    // The window's values: what a Write All would take from the fields, before the level passes.
    auto* dialog = new DifferencesDialog(
        settings::CompareImages(PreviewWrite(c.window, c.session.image(), false), file),
        tr("window"), QFileInfo(name).fileName(), &c.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void FileActions::backups() {
    BackupsDialog dialog(m_context.files.tempDir, &m_context.window);
    const int result = dialog.exec();
    if (dialog.chosenPath().empty()) {
        return;
    }
    if (result == QDialog::Accepted) {
        // As any file: Write All needs Save to file first.
        openSettingsFile(dialog.chosenPath());
    } else if (result == BackupsDialog::kWriteToController) {
        writeBackToController(dialog.chosenPath());
    }
}

void FileActions::writeBackToController(const std::string& path) {
    FormContext& c = m_context;
    const QString shown =
        QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!c.controller) {
        c.warn(tr("Read All first: a copy is written back only to the controller it "
                  "was taken from, so this controller's serial number must be known."));
        return;
    }
    settings::SettingsImage copy;
    try {
        settings::LoadSettingsFile(path, copy);
    } catch (const settings::SettingsFileError& error) {
        c.warn(
            tr("The copy %1 cannot be read: %2").arg(shown, QString::fromStdString(error.what())));
        return;
    }
    const auto text = [](const settings::SettingsImage& image, const settings::Block& block) {
        return QString::fromLatin1(settings::BlockText(image, block));
    };
    const settings::SettingsImage& held = *c.controller;
    if (text(copy, settings::serialNumber) != text(held, settings::serialNumber) ||
        text(copy, settings::modelName) != text(held, settings::modelName)) {
        if (!c.prompts.confirm(
                &c.window,
                tr("The copy %1 was taken from another controller (serial number %2, model "
                   "%3); this one is serial number %4, model %5. Write it all the same?")
                    .arg(shown, text(copy, settings::serialNumber), text(copy, settings::modelName),
                         text(held, settings::serialNumber), text(held, settings::modelName)))) {
            return;
        }
    }
    openSettingsFile(path);
    c.source.restoring = QFile::decodeName(QByteArray::fromStdString(path));
    m_write.start();
    // Recorded with the write, if it began; fields the user edits later are no restore.
    c.source.restoring.clear();
}

std::optional<sheet::SheetPage> FileActions::askSheetPage() {
    FormContext& c = m_context;
    // The sheet says what the controller holds; without it, what the window last read or loaded,
    // and says so.
    sheet::SheetPage page;
    page.date = QDate::currentDate();
    page.languageFlag = c.state.languageFlag;
    if (!c.controller) {
        if (!c.allBlocksFilled()) {
            c.warn(MessageText(Message::ReadAllFirst, c.state.languageFlag));
            return std::nullopt;
        }
        page.note =
            c.shownFile.isEmpty()
                ? tr("The settings last read; the controller is no longer on line.")
                : tr("The settings of the file %1, not read from a controller.").arg(c.shownFile);
    } else {
        page.changed = c.changedToday;
    }
    // The shop and the technician stay for the next sheet; the customer's details do not.
    const std::optional<QStringList> lines = c.prompts.fields(
        &c.window, tr("Settings sheet"),
        {tr("Shop:"), tr("Technician:"), tr("Customer:"), tr("Frame number:")},
        {portconfig::ReadShopName(c.exeDir), portconfig::ReadTechnicianName(c.exeDir), {}, {}});
    if (!lines || lines->size() != 4) {
        return std::nullopt;
    }
    page.shop = lines->at(0).simplified();
    page.technician = lines->at(1).simplified();
    page.customer = lines->at(2).simplified();
    page.frameNumber = lines->at(3).simplified();
    return page;
}

void FileActions::exportSheet() {
    if (const std::optional<sheet::SheetPage> page = askSheetPage()) {
        saveSheet(*page);
    }
}

void FileActions::saveSheet(const sheet::SheetPage& page) {
    FormContext& c = m_context;
    const settings::SettingsImage image = c.controller.value_or(c.session.image());
    QString proposed = ProposedFileName(image, page.date);
    proposed.chop(4); // ".can"
    QString name = c.prompts.saveFileName(
        &c.window, tr("PDF document *.pdf|*.pdf"),
        QDir(startFolder()).filePath(proposed + QStringLiteral("_sheet.pdf")));
    if (name.isEmpty()) {
        return;
    }
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".pdf");
    }
    const QString shown = QDir::toNativeSeparators(name);
    const QByteArray pdf = sheet::SettingsSheetPdf(settings::MakeSheet(image), page);
    const QString why =
        pdf.isEmpty() ? tr("the PDF could not be made") : platform::WriteWholeFile(name, pdf);
    if (!why.isEmpty()) {
        c.status.say([shown] { return tr("Settings sheet not saved to %1").arg(shown); });
        c.warn(tr("The settings sheet could not be saved to %1: %2").arg(shown, why));
        return;
    }
    // Changes waiting for Write All are not on the controller, so not on its sheet.
    const std::size_t pending =
        c.controller
            ? settings::DifferingValues(PreviewWrite(c.window, c.session.image(), false), image)
                  .size()
            : 0;
    c.status.say([shown, pending] {
        return pending == 0 ? tr("Settings sheet saved to %1").arg(shown)
                            : tr("Settings sheet saved to %1; it shows the controller's settings, "
                                 "without the fields changed and not written yet (%2)")
                                  .arg(shown)
                                  .arg(pending);
    });
    portconfig::WriteLastFolder(c.exeDir, QFileInfo(name).absolutePath());
    portconfig::WriteSheetNames(c.exeDir, page.shop, page.technician);
}

void FileActions::refuseProfile(const QString& shown, const QString& errors) const {
    m_context.warn(tr("The profile %1 is not applied:\n%2").arg(shown, errors));
}

std::optional<FileActions::PickedProfile> FileActions::pickProfile() {
    FormContext& c = m_context;
    const QString name =
        c.prompts.openFileName(&c.window, tr("profile *.profile|*.profile"), startFolder());
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const QString shown = QDir::toNativeSeparators(name);
    const rules::ProfileFile file = rules::ReadProfileFile(QFile::encodeName(name));
    if (file.error) {
        refuseProfile(shown, InputErrorText(*file.error));
        return std::nullopt;
    }
    rules::CheckedProfile checked = rules::CheckProfile(file.text);
    auto sizes = rules::WheelSizes::Listed;
    if (rules::OnlyUnlistedWheelSizes(checked.errors)) {
        // A wheel size outside the list only when the user says so.
        const auto size = std::find_if(
            checked.profile.settings.begin(), checked.profile.settings.end(),
            [](const settings::ProfileSetting& s) { return s.name == settings::kWheelSizeName; });
        if (!c.prompts.confirm(
                &c.window,
                tr("The profile %1 sets the wheel size %2, which is not in the wheel-size "
                   "list. A wrong wheel size makes the bike's speed reading, and so its "
                   "speed limit, wrong. Apply it all the same?")
                    .arg(shown, QString::fromStdString(size->value).trimmed()))) {
            return std::nullopt;
        }
        sizes = rules::WheelSizes::Any;
        checked = rules::CheckProfile(file.text, sizes);
    }
    if (!checked.errors.empty()) {
        refuseProfile(shown, InputErrorLines(checked.errors));
        return std::nullopt;
    }
    return PickedProfile{name, rules::Sha256Hex(file.text), checked.profile, sizes};
}

bool FileActions::profileFits(const settings::Profile& profile, const QString& shown) {
    QStringList reasons;
    for (const rules::ProfileMismatch& item :
         rules::ProfileMismatches(profile, *m_context.controller)) {
        reasons << tr("%1 '%2' on the controller, the profile is for %3")
                       .arg(item.block == &settings::modelName ? tr("model")
                                                               : tr("hardware version"),
                            item.held, item.meantFor.join(QStringLiteral(", ")));
    }
    if (!reasons.isEmpty()) {
        m_context.warn(
            tr("The profile %1 is not applied: it is not meant for this controller (%2).")
                .arg(shown, reasons.join(tr("; "))));
    }
    return reasons.isEmpty();
}

void FileActions::applyProfile() {
    FormContext& c = m_context;
    // A profile is checked against the controller it goes to: without one, nothing to check.
    if (!c.controller) {
        c.warn(tr("No profile can be applied: no controller was read on this link. Read All "
                  "first, so the profile's models and hardware versions can be checked."));
        return;
    }
    if (c.askOverUnwrittenChanges(false) == FormContext::Unwritten::Stay) {
        return;
    }
    const std::optional<PickedProfile> picked = pickProfile();
    if (!picked) {
        return;
    }
    const QString shown = QDir::toNativeSeparators(picked->name);
    if (!profileFits(picked->profile, shown)) {
        return;
    }
    const rules::AppliedProfile applied =
        rules::ApplyProfile(*c.controller, picked->profile, picked->sizes);
    if (!applied.errors.empty()) {
        refuseProfile(shown, InputErrorLines(applied.errors));
        return;
    }
    // The fields start from the controller's values, so the marks and Write All's confirmation
    // show the profile's changes against it.
    c.session.image() = *c.controller;
    c.shownFile.clear();
    c.source = {QString::fromStdString(picked->profile.name), picked->sha256, {}};
    c.showValues([&] { ShowAllBlocks(c.window, applied.image); });
    const auto changes = int(settings::DifferingValues(*c.controller, applied.image).size());
    c.status.say([shown, changes] {
        return tr("Profile %1 put in the fields, changes against the controller: %2; nothing is "
                  "written until Write All")
            .arg(shown)
            .arg(changes);
    });
    portconfig::WriteLastFolder(c.exeDir, QFileInfo(picked->name).absolutePath());
}

void FileActions::saveAsProfile() {
    FormContext& c = m_context;
    // The fields the window would change: its values before the level passes against the
    // settings read or loaded.
    const settings::SettingsImage preview = PreviewWrite(c.window, c.session.image(), false);
    QStringList fields;
    for (const settings::FieldValue& v : settings::DifferingValues(c.session.image(), preview)) {
        fields << QString::fromStdString(settings::FieldValueName(v));
    }
    if (fields.isEmpty()) {
        c.prompts.information(&c.window,
                              tr("No field is changed: a profile holds the fields changed since "
                                 "the last read, load or write."),
                              MessageText(Message::NoticeTitle, c.state.languageFlag));
        return;
    }
    QString name =
        c.prompts.saveFileName(&c.window, tr("profile *.profile|*.profile"),
                               QDir(startFolder()).filePath(QStringLiteral("settings.profile")));
    if (name.isEmpty()) {
        return;
    }
    if (!name.endsWith(QStringLiteral(".profile"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".profile");
    }
    const QString shown = QDir::toNativeSeparators(name);
    const std::optional<QString> profileName =
        c.prompts.text(&c.window, tr("Name of the profile:"), tr("Save as profile"),
                       QFileInfo(name).completeBaseName());
    if (!profileName) {
        return;
    }
    const rules::MadeProfile made = rules::MakeProfile(profileName->trimmed(), preview, fields);
    const QString why =
        made.errors.empty()
            ? platform::WriteWholeFile(
                  name, QByteArray::fromStdString(settings::ProfileText(made.profile)))
            : InputErrorLines(made.errors);
    if (!why.isEmpty()) {
        c.status.say([shown] { return tr("Profile not saved to %1").arg(shown); });
        c.warn(tr("The profile could not be saved to %1: %2").arg(shown, why));
        return;
    }
    c.status.say([shown, count = fields.size()] {
        return tr("Profile saved to %1, fields: %2").arg(shown).arg(count);
    });
    portconfig::WriteLastFolder(c.exeDir, QFileInfo(name).absolutePath());
}
