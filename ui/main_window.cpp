#include "ui/main_window.h"

#include "platform/file_attributes.h"
#include "platform/ini_profile.h"
#include "platform/widgets/menu_shortcuts.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "portconfig/port_dialog.h"
#include "portconfig/port_settings.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"
#include "ui/codecs.h"
#include "ui/file_actions.h"
#include "ui/form_context.h"
#include "ui/form_look.h"
#include "ui/settings_guide.h"
#include "ui/status_line.h"
#include "ui/write_all.h"
#include "ui_TForm1.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QUrl>

using namespace ui;
using platform::Prompts;

namespace {

constexpr int kWidth = 922;
constexpr int kHeight = 800;

} // namespace

TForm1::TForm1(AppState& state, Prompts& prompts, const QString& exeDir, QWidget* parent)
    : QMainWindow(parent), m_form(std::make_unique<Ui::TForm1>()), m_ui(*m_form),
      m_session(m_avs1,
                {.pumpEvents = [] { QCoreApplication::processEvents(); },
                 .blockStored =
                     [this](const settings::Block& block) {
                         m_context->state.blockFilled[static_cast<std::size_t>(
                             settings::BlockIndexForObject(block.objectId))] = true;
                         m_write->objectStored(block);
                         m_context->showValues([&] { ShowBlock(*this, m_session.image(), block); });
                     }}) {
    SetWindowFont(*this);
    platform::SpeakMenuShortcuts(); // before the menus exist, so none is read without it
    m_ui.setupUi(this);
    ApplyFieldRanges(*this);
    SetUpLook(*this, m_ui);
    SetUpAccessibility(*this, m_ui);
    m_ui.GroupBox7->hide();
    // The activity indicator blinks by hiding; its place in the layout stays.
    QSizePolicy blink = m_ui.Shape3->sizePolicy();
    blink.setRetainSizeWhenHidden(true);
    m_ui.Shape3->setSizePolicy(blink);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(250);
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(50);

    // The close-up fires whenever the list closes, also without a new choice; selecting an item
    // from code does not open the list and so does not fire it.
    m_wheelPopup = m_ui.rimzise_inch->view()->parentWidget();
    m_wheelPopup->installEventFilter(this);
    // A wheel step on the focused list chooses a size as the open list does.
    connect(m_ui.rimzise_inch, &TComboBox::wheelChose, this, &TForm1::rimzise_inchCloseUp);

    m_status = std::make_unique<StatusLine>(*this);
    m_context =
        std::make_unique<FormContext>(*this, m_ui, prompts, state, m_session, *m_status, exeDir);
    m_write = std::make_unique<WriteAll>(*m_context, m_avs1);
    m_port = std::make_unique<PortSupervision>(*m_context, m_avs1, *m_write);
    m_files = std::make_unique<FileActions>(*m_context, *m_write);
    connectHandlers();
    connectFields();
    m_timer1.start();
    retranslate();
    // Below this the columns scroll instead of overlapping.
    setMinimumSize(480, 320);
    resize(kWidth, kHeight);
    if (const QScreen* s = screen()) {
        setGeometry(PlaceWindow(QSize(kWidth, kHeight), s->availableGeometry()));
    }
    FormCreate();
    ScrollColumns(m_ui);
}

TForm1::~TForm1() = default;

void TForm1::setPortResolver(PortResolver resolver) {
    m_port->setPortResolver(std::move(resolver));
}

void TForm1::setDevice(const QString& device) {
    m_port->setDevice(device);
}

void TForm1::retranslate() {
    RetranslateForm(*this, m_ui);
    m_status->retranslate();
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QMainWindow::changeEvent(event);
}

// Handlers run guarded: an exception ends the handler and shows the standard error box.
void TForm1::connectHandlers() {
    const auto guarded = [this](void (TForm1::*handler)()) {
        return
            [this, handler] { RunGuarded(m_context->prompts, this, [&] { (this->*handler)(); }); };
    };
    const auto onAction = [&](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this, guarded(handler));
    };
    connect(m_ui.Btn_Open, &QToolButton::clicked, this, guarded(&TForm1::Btn_OpenClick));
    connect(m_ui.Btn_Read, &QToolButton::clicked, this, guarded(&TForm1::Btn_ReadClick));
    connect(m_ui.Btn_Save, &QToolButton::clicked, this, guarded(&TForm1::Btn_Save1Click));
    onAction(m_ui.ClosePort1, &TForm1::ClosePort1Click);
    onAction(m_ui.UartSet1, &TForm1::UartSet1Click);
    onAction(m_ui.EnglishChinese1, &TForm1::EnglishChinese1Click);
    onAction(m_ui.ReadFille1, &TForm1::ReadFille1Click);
    onAction(m_ui.Savetofile1, &TForm1::Savetofile1Click);
    onAction(m_ui.SettingsGuide1, &TForm1::SettingsGuide1Click);
    onAction(m_ui.OpenBackupFolder1, &TForm1::OpenBackupFolder1Click);
    onAction(m_ui.About1, &TForm1::About1Click);
    onAction(m_ui.CompareWithFile1, &TForm1::CompareWithFile1Click);
    onAction(m_ui.Backups1, &TForm1::Backups1Click);
    onAction(m_ui.ExportSheet1, &TForm1::ExportSheet1Click);
    onAction(m_ui.ApplyProfile1, &TForm1::ApplyProfile1Click);
    onAction(m_ui.SaveAsProfile1, &TForm1::SaveAsProfile1Click);
    onAction(m_ui.VerifyAfterWrite1, &TForm1::VerifyAfterWrite1Click);
    connect(m_ui.Quit1, &QAction::triggered, this, &QWidget::close);
    // Queued, so the timer is free again while a box the tick opened waits: ticks go on.
    connect(&m_timer1, &QTimer::timeout, this, guarded(&TForm1::Timer1Timer), Qt::QueuedConnection);
    connect(&m_timer2, &QTimer::timeout, this, guarded(&TForm1::Timer2Timer));
    // The commands of the tool bar from the menu and the keyboard; the menu items follow the
    // buttons' enabled state.
    for (const auto& [action, button] : commandActions()) {
        connect(action, &QAction::triggered, button, &QToolButton::click);
        action->setEnabled(button->isEnabled());
        button->installEventFilter(this);
    }
    // F10 opens the menu, as desktop programs do.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { m_ui.MainMenu1->setActiveAction(m_ui.System1->menuAction()); });
    // The receive path never throws.
    connect(&m_avs1, &platform::TComm::receiveData, this, &TForm1::AVS1ReceiveData);
    connect(&m_avs1, &platform::TComm::requestHangup, this, guarded(&TForm1::AVS1RequestHangup));
}

// Every edit updates the change marks.
void TForm1::connectFields() {
    const auto mark = [this] { m_context->markChanges(); };
    for (const settings::FieldValue& value : WrittenValues()) {
        if (auto* spin = qobject_cast<QSpinBox*>(FieldWidget(*this, value))) {
            connect(spin, &QSpinBox::textChanged, this, mark);
        }
    }
    connect(m_ui.rimzise_inch, &QComboBox::editTextChanged, this, mark);
    connect(m_ui.nospeedlimt, &QCheckBox::toggled, this, mark);
    for (TSpinEdit* s : LevelFields(*this, settings::levelSpeedLimit)) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinESpinEdit_6011_49Change);
    }
    for (TSpinEdit* s : LevelFields(*this, settings::levelCurrentLimit)) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinESpinEdit_6011_40Change);
    }
    for (TSpinEdit* s : LevelFields(*this, settings::levelAcceleration)) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinEdit_6010_1Change);
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        RunGuarded(m_context->prompts, this, [this] { FormShow(); });
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    switch (m_context->askOverUnwrittenChanges(!m_write->running())) {
    case FormContext::Unwritten::Stay:
        event->ignore();
        return;
    case FormContext::Unwritten::WriteFirst:
        event->ignore();
        m_write->setCloseAfter(true);
        RunGuarded(m_context->prompts, this, [this] { Btn_Save1Click(); });
        if (!m_write->running()) {
            m_write->setCloseAfter(false); // refused, declined or ended at once: the window stays
        }
        return;
    case FormContext::Unwritten::GoOn:
        break;
    }
    RunGuarded(m_context->prompts, this, [this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

std::array<std::pair<QAction*, QToolButton*>, 3> TForm1::commandActions() {
    return {{{m_ui.OpenPort1, m_ui.Btn_Open},
             {m_ui.ReadAll1, m_ui.Btn_Read},
             {m_ui.WriteAll1, m_ui.Btn_Save}}};
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_wheelPopup && event->type() == QEvent::Hide) {
        rimzise_inchCloseUp();
    }
    if (event->type() == QEvent::EnabledChange) {
        for (const auto& [action, button] : commandActions()) {
            if (watched == button) {
                action->setEnabled(button->isEnabled());
            }
        }
        // Close Port is offered exactly while Open Port is not.
        if (watched == m_ui.Btn_Open) {
            m_ui.ClosePort1->setEnabled(!m_ui.Btn_Open->isEnabled());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormCreate() {
    const QString& exeDir = m_context->exeDir;
    m_session.status().statusFlag2 = 0;
    m_context->state.languageFlag = ReadLanguageStyle(exeDir);
    ApplyLanguage(*this, m_context->state.languageFlag);
    m_translations.apply(m_context->state.languageFlag);
    ApplyWheelLimits(m_ui.rimzise_inch->currentIndex());
    m_ui.VerifyAfterWrite1->setChecked(
        platform::ReadProfileInt(portconfig::PortSettingsPath(exeDir), QStringLiteral("Options"),
                                 QStringLiteral("Verify"), 0) != 0);
}

void TForm1::ApplyWheelLimits(int row) {
    ::ApplyWheelLimits(*this, row);
}

void TForm1::rimzise_inchCloseUp() {
    m_wheelTickCount = 0;
    m_timer2.start();
}

void TForm1::Timer2Timer() {
    ++m_wheelTickCount;
    if (m_wheelTickCount < 2) {
        return;
    }
    m_timer2.stop();
    const int row = settings::WheelRowOf(m_ui.rimzise_inch->currentText().toStdString());
    if (row < 0) {
        return;
    }
    ApplyWheelLimits(row);
    m_ui.rimzise_mm->setValue(
        settings::CircumferenceOnChoosing(settings::WheelSizeTable[static_cast<std::size_t>(row)]));
}

void TForm1::FormShow() {
    platform::MarkHidden(portconfig::PortSettingsPath(m_context->exeDir));
}

void TForm1::FormClose() {
    m_avs1.close();
}

void TForm1::AVS1ReceiveData(const QByteArray& bytes) {
    m_session.receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
    m_write->advance();
}

void TForm1::Btn_OpenClick() {
    m_port->open();
}

void TForm1::AVS1RequestHangup() {
    m_port->release(PortSupervision::PortState::Removed, "the debugger was removed");
    m_context->prompts.warning(this, QStringLiteral("Debugger was removed"),
                               Prompts::warringTitle());
    m_write->finish();
}

void TForm1::ClosePort1Click() {
    m_port->release(PortSupervision::PortState::Closed, "the port was closed");
    m_status->say([] { return tr("Port closed"); });
    m_write->finish();
}

void TForm1::Timer1Timer() {
    m_write->advance();
    m_port->tick();
}

void TForm1::Btn_ReadClick() {
    m_port->startRead();
}

void TForm1::Btn_Save1Click() {
    m_write->start();
}

void TForm1::VerifyAfterWrite1Click() {
    platform::WriteProfileString(portconfig::PortSettingsPath(m_context->exeDir),
                                 QStringLiteral("Options"), QStringLiteral("Verify"),
                                 m_ui.VerifyAfterWrite1->isChecked() ? QStringLiteral("1")
                                                                     : QStringLiteral("0"));
}

void TForm1::UartSet1Click() {
    portconfig::RunPortSettingsDialog(m_context->prompts, m_context->exeDir, this);
    m_port->showPortStatus();
}

void TForm1::SettingsGuide1Click() {
    auto* guide = findChild<SettingsGuideDialog*>();
    if (guide == nullptr) {
        guide = new SettingsGuideDialog(this);
    }
    guide->show();
    guide->raise();
    guide->activateWindow();
}

void TForm1::OpenBackupFolder1Click() {
    const QString folder = m_context->files.tempDir;
    QDir().mkpath(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        m_context->warn(tr("No file manager could open the backup folder %1")
                            .arg(QDir::toNativeSeparators(folder)));
    }
}

void TForm1::About1Click() {
    m_context->prompts.information(
        this,
        tr("eBikeSet %1\n"
           "Reads, changes and writes the settings of an electric bicycle's motor controller "
           "through a serial debugger.\n\n"
           "Built with Qt %2, running on Qt %3.\n"
           "eBikeSet is free software under the GNU General Public License, version 3 or (at "
           "your option) any later version (GPL-3.0-or-later); it comes with no warranty. Qt is "
           "used under the GNU LGPL version 3.\n\n"
           "Port and language settings: %4\n"
           "Automatic copies of every read: %5")
            .arg(QStringLiteral(EBIKESET_VERSION), QStringLiteral(QT_VERSION_STR), qVersion(),
                 QDir::toNativeSeparators(QDir(m_context->exeDir).absolutePath()),
                 QDir::toNativeSeparators(QDir(m_context->files.tempDir).absolutePath())),
        tr("About eBikeSet"));
}

void TForm1::EnglishChinese1Click() {
    AppState& state = m_context->state;
    state.languageFlag = state.languageFlag == 0 ? 1 : 0;
    ApplyLanguage(*this, state.languageFlag);
    m_translations.apply(state.languageFlag); // the window retranslates on LanguageChange
    WriteLanguageStyle(m_context->exeDir, state.languageFlag);
}

void TForm1::ReadFille1Click() {
    m_files->readFile();
}

void TForm1::Savetofile1Click() {
    m_files->saveToFile();
}

void TForm1::CompareWithFile1Click() {
    m_files->compareWithFile();
}

void TForm1::Backups1Click() {
    m_files->backups();
}

void TForm1::ExportSheet1Click() {
    m_files->exportSheet();
}

void TForm1::ApplyProfile1Click() {
    m_files->applyProfile();
}

void TForm1::SaveAsProfile1Click() {
    m_files->saveAsProfile();
}

// Changing a level has no immediate effect: Write All puts the levels in order and sends them.
void TForm1::SpinESpinEdit_6011_49Change() {}
void TForm1::SpinESpinEdit_6011_40Change() {}
void TForm1::SpinEdit_6010_1Change() {}
