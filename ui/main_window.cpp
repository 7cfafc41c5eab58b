#include "ui/main_window.h"

#include "link/frame.h"
#include "platform/file_attributes.h"
#include "platform/ini_profile.h"
#include "platform/port_map.h"
#include "platform/port_open_failure.h"
#include "platform/whole_file.h"
#include "platform/widgets/elided_label.h"
#include "platform/widgets/font_hinting.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "platform/write_records.h"
#include "portconfig/port_dialog.h"
#include "portconfig/port_settings.h"
#include "rules/profile.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/profile.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "settings/wheel_table.h"
#include "sheet/sheet_pdf.h"
#include "ui/backups_dialog.h"
#include "ui/codecs.h"
#include "ui/differences_dialog.h"
#include "ui/file_proposals.h"
#include "ui/input_errors.h"
#include "ui/language.h"
#include "ui/settings_guide.h"
#include "ui/toolbar_icons.h"
#include "ui/write_report.h"
#include "ui_TForm1.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace ui;
using platform::Prompts;

namespace {

constexpr int kWidth = 922;
constexpr int kHeight = 800;

const QColor kLightGrey(240, 240, 240);
const QColor kSilver(192, 192, 192);
const QColor kLime(0, 255, 0);
const QString kSettingsFilter = QStringLiteral("controller settings *.can|*.can");

// One pass of the level ordering over a column's fields, each value read as the field holds it;
// only raised fields are set.
void OrderLevels(const std::array<TSpinEdit*, 9>& fields, void (*pass)(std::array<int, 9>&)) {
    std::array<int, 9> levels{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        levels[i] = fields[i]->Value();
    }
    pass(levels);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (levels[i] != fields[i]->Value()) {
            fields[i]->setValue(levels[i]);
        }
    }
}

QFont WindowFont(QFont font) {
    font.setFamilies({QString::fromUtf8("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(16);
    return platform::HintedAsConfigured(font);
}

QFont PixelFont(QFont font, int pixels, bool bold) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void SetBase(QWidget* field, const QColor& color) {
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, color);
    field->setPalette(pal);
}

} // namespace

QRect ui::PlaceWindow(QSize wanted, const QRect& available) {
    const QSize size = wanted.boundedTo(available.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(available.center());
    placed.moveTopLeft(
        QPoint(std::max(placed.left(), available.left()), std::max(placed.top(), available.top())));
    return placed;
}

int ui::WidthForCaptions(const QToolButton& button, const QStringList& captions) {
    const QFontMetrics metrics = button.fontMetrics();
    const auto textWidth = [&metrics](const QString& text) {
        return metrics.size(Qt::TextShowMnemonic, text).width();
    };
    const int shown = button.sizeHint().width();
    int width = shown;
    for (const QString& caption : captions) {
        width = std::max(width, shown + textWidth(caption) - textWidth(button.text()));
    }
    return width;
}

void ui::UseWindowFont() {
    const QFont hints = QApplication::font("QTipLabel");
    QApplication::setFont(WindowFont(QApplication::font()));
    QApplication::setFont(hints, "QTipLabel"); // hints keep the desktop's font
}

TForm1::TForm1(AppState& state, Prompts& prompts, const QString& exeDir, QWidget* parent)
    : QMainWindow(parent), m_form(std::make_unique<Ui::TForm1>()), m_ui(*m_form),
      m_session(m_avs1, {.pumpEvents = [] { QCoreApplication::processEvents(); },
                         .blockStored =
                             [this](const settings::Block& block) {
                                 m_state.blockFilled[static_cast<std::size_t>(
                                     settings::BlockIndexForObject(block.objectId))] = true;
                                 m_write.objectStored(block);
                                 showValues([&] { ShowBlock(*this, m_session.image(), block); });
                             }}),
      m_state(state), m_prompts(prompts), m_files(platform::UserFileLocations(exeDir)),
      m_exeDir(m_files.settingsDir), m_portResolver([dir = m_exeDir](qint32 port) {
          return platform::PortDevicePath(port, portconfig::PortSettingsPath(dir));
      }),
      m_write(m_session, m_files) {
    // The window's font before its widgets exist: they are made with it instead of each being
    // changed afterwards.
    setFont(WindowFont(font()));
    setAttribute(Qt::WA_WindowPropagation); // menus and dialogs owned here use the same font
    m_ui.setupUi(this);
    ApplyFieldRanges(*this);
    setUpLook();
    setUpAccessibility();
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
    connectHandlers();
    m_timer1.start();
    showPortStatus(PortState::Closed);
    retranslate();
    // Below this the columns scroll instead of overlapping.
    setMinimumSize(480, 320);
    resize(kWidth, kHeight);
    if (const QScreen* s = screen()) {
        setGeometry(PlaceWindow(QSize(kWidth, kHeight), s->availableGeometry()));
    }
    FormCreate();
    scrollColumns();
}

// The columns scroll when the window is too small for them. The scroll area is made last, as it
// lays out what it takes at once: made with the form, it laid the columns out before their fonts
// and texts were final, and the window did so again when shown.
void TForm1::scrollColumns() {
    auto* scroll = new QScrollArea(m_ui.centralWidget);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    delete m_ui.layoutCentral->replaceWidget(m_ui.ScrollContents1, scroll);
    scroll->setWidget(m_ui.ScrollContents1);
}

TForm1::~TForm1() = default;

void TForm1::setUpLook() {
    const QFont base = font();
    setWindowIcon(WindowIcon());

    m_ui.Btn_Open->setIcon(OpenPortIcon());
    m_ui.Btn_Read->setIcon(ReadAllIcon());
    m_ui.Btn_Save->setIcon(WriteAllIcon());
    for (QToolButton* b : {m_ui.Btn_Open, m_ui.Btn_Read, m_ui.Btn_Save}) {
        b->setFont(PixelFont(base, 19, false));
        b->setIconSize(QSize(32, 32));
    }
    // Each button as wide as its longer caption, so switching the language moves nothing.
    for (QToolButton* b : {m_ui.Btn_Open, m_ui.Btn_Read, m_ui.Btn_Save}) {
        QStringList captions;
        for (const Caption& caption : CaptionTable()) {
            if (b->objectName() == QLatin1StringView(caption.widget)) {
                captions << QString::fromUtf8(caption.english)
                         << QString::fromUtf8(caption.chinese);
            }
        }
        b->setFixedWidth(std::max(b->minimumWidth(), ui::WidthForCaptions(*b, captions)));
    }
    m_ui.ToolBar1->setBackgroundRole(QPalette::Midlight);

    // Group captions are bold, their contents are not. The contents' font first: then the bold one
    // passes them by instead of laying every field out twice.
    for (QGroupBox* g : findChildren<QGroupBox*>()) {
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->setFont(PixelFont(base, 16, false));
        }
        g->setFont(PixelFont(base, 16, true));
    }
    for (QLabel* row : {m_ui.Label111, m_ui.Label112, m_ui.Label113, m_ui.Label3, m_ui.Label5,
                        m_ui.Label6, m_ui.Label7, m_ui.Label8, m_ui.Label9}) {
        row->setFont(PixelFont(base, 19, true));
    }

    const QColor menu = palette().color(QPalette::Window);
    const QColor buttonFace = palette().color(QPalette::Button);
    for (QWidget* f : {m_ui.info_hardware, m_ui.info_software, m_ui.info_model, m_ui.info_sn}) {
        SetBase(f, menu);
    }
    for (QWidget* f : {m_ui.info_vol, m_ui.info_cur, m_ui.info_overvol, m_ui.info_lowvol,
                       m_ui.info_restorevol, m_ui.motor_type_d18}) {
        SetBase(f, kLightGrey);
    }
    for (QWidget* f : {m_ui.motor_pairs_d19, m_ui.motor_rr_d22_d23, m_ui.motor_speed_sensor_d20,
                       m_ui.motor_temp_d21}) {
        SetBase(f, buttonFace);
    }
    // Fields Write All sends but the user does not change (the ramp curves) look shown-only.
    for (const settings::FieldValue& value : WrittenValues()) {
        if (!value.field->editable) {
            SetBase(FieldWidget(*this, value), kLightGrey);
        }
    }
}

void TForm1::setUpAccessibility() {
    const auto child = [this](std::string_view name) {
        return findChild<QWidget*>(QLatin1StringView(name.data(), qsizetype(name.size())));
    };
    for (const settings::TextField& text : settings::TextFields) {
        qobject_cast<QLabel*>(child(text.label))->setBuddy(child(text.widget));
    }
    // A field with a caption of its own is named by it; the others are named in retranslate().
    for (const settings::FieldValue& value : settings::EveryFieldValue()) {
        if (settings::FieldValueNumber(value) == 0) {
            qobject_cast<QLabel*>(child(value.field->label))->setBuddy(FieldWidget(*this, value));
        }
    }
    m_ui.Label2->setBuddy(m_ui.Shape1);
    m_ui.Label4->setBuddy(m_ui.Shape2);
    m_ui.Label16->setBuddy(m_ui.Shape3);
}

void TForm1::retranslate() {
    // Alt+H opens it, as Alt+S opens System.
    m_ui.Help1->setTitle(tr("&Help"));
    m_ui.OpenPort1->setText(tr("Open Port"));
    m_ui.ClosePort1->setText(tr("Close Port"));
    m_ui.ReadAll1->setText(tr("Read All"));
    m_ui.WriteAll1->setText(tr("Write All"));
    m_ui.CompareWithFile1->setText(tr("Compare with file..."));
    m_ui.Backups1->setText(tr("Backups..."));
    m_ui.ExportSheet1->setText(tr("Export settings sheet..."));
    m_ui.ApplyProfile1->setText(tr("Apply profile..."));
    m_ui.SaveAsProfile1->setText(tr("Save as profile..."));
    m_ui.VerifyAfterWrite1->setText(tr("Verify after Write All"));
    m_ui.Quit1->setText(tr("Quit"));
    m_ui.SettingsGuide1->setText(tr("Settings guide"));
    m_ui.OpenBackupFolder1->setText(tr("Open backup folder"));
    m_ui.About1->setText(tr("About eBikeSet"));
    // Every field is named by its caption, and where it shares it (levels, ramp curves) by its
    // row too, as it stands in the grid; a name of its own, since a list would be named by its
    // current text.
    for (const settings::FieldValue& value : settings::EveryFieldValue()) {
        FieldWidget(*this, value)->setAccessibleName(FieldAccessibleName(value));
    }
    for (const settings::TextField& text : settings::TextFields) {
        findChild<QWidget*>(QLatin1StringView(text.widget.data(), qsizetype(text.widget.size())))
            ->setAccessibleName(CaptionText(text.caption));
    }
    ApplyGuideHints(*this);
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
        return [this, handler] { RunGuarded(m_prompts, this, [&] { (this->*handler)(); }); };
    };
    connect(m_ui.Btn_Open, &QToolButton::clicked, this, guarded(&TForm1::Btn_OpenClick));
    connect(m_ui.ClosePort1, &QAction::triggered, this, guarded(&TForm1::ClosePort1Click));
    connect(m_ui.Btn_Read, &QToolButton::clicked, this, guarded(&TForm1::Btn_ReadClick));
    connect(m_ui.Btn_Save, &QToolButton::clicked, this, guarded(&TForm1::Btn_Save1Click));
    connect(m_ui.UartSet1, &QAction::triggered, this, guarded(&TForm1::UartSet1Click));
    connect(m_ui.EnglishChinese1, &QAction::triggered, this,
            guarded(&TForm1::EnglishChinese1Click));
    connect(m_ui.ReadFille1, &QAction::triggered, this, guarded(&TForm1::ReadFille1Click));
    connect(m_ui.Savetofile1, &QAction::triggered, this, guarded(&TForm1::Savetofile1Click));
    // Queued, so the timer is free again while a box the tick opened waits: ticks go on.
    connect(&m_timer1, &QTimer::timeout, this, guarded(&TForm1::Timer1Timer), Qt::QueuedConnection);
    connect(&m_timer2, &QTimer::timeout, this, guarded(&TForm1::Timer2Timer));
    connect(m_ui.SettingsGuide1, &QAction::triggered, this, guarded(&TForm1::SettingsGuide1Click));
    connect(m_ui.OpenBackupFolder1, &QAction::triggered, this,
            guarded(&TForm1::OpenBackupFolder1Click));
    connect(m_ui.About1, &QAction::triggered, this, guarded(&TForm1::About1Click));
    connect(m_ui.Quit1, &QAction::triggered, this, &QWidget::close);
    connect(m_ui.CompareWithFile1, &QAction::triggered, this,
            guarded(&TForm1::CompareWithFile1Click));
    connect(m_ui.Backups1, &QAction::triggered, this, guarded(&TForm1::Backups1Click));
    connect(m_ui.ExportSheet1, &QAction::triggered, this, guarded(&TForm1::ExportSheet1Click));
    connect(m_ui.ApplyProfile1, &QAction::triggered, this, guarded(&TForm1::ApplyProfile1Click));
    connect(m_ui.SaveAsProfile1, &QAction::triggered, this, guarded(&TForm1::SaveAsProfile1Click));
    connect(m_ui.VerifyAfterWrite1, &QAction::triggered, this,
            guarded(&TForm1::VerifyAfterWrite1Click));
    // Every edit updates the change marks.
    for (const settings::FieldValue& value : WrittenValues()) {
        if (auto* spin = qobject_cast<QSpinBox*>(FieldWidget(*this, value))) {
            connect(spin, &QSpinBox::textChanged, this, &TForm1::markChanges);
        }
    }
    connect(m_ui.rimzise_inch, &QComboBox::editTextChanged, this, &TForm1::markChanges);
    connect(m_ui.nospeedlimt, &QCheckBox::toggled, this, &TForm1::markChanges);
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
        RunGuarded(m_prompts, this, [this] { FormShow(); });
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    switch (askOverUnwrittenChanges(!m_write.running())) {
    case Unwritten::Stay:
        event->ignore();
        return;
    case Unwritten::WriteFirst:
        event->ignore();
        m_closeAfterWrite = true;
        RunGuarded(m_prompts, this, [this] { Btn_Save1Click(); });
        if (!m_write.running()) {
            m_closeAfterWrite = false; // refused, declined or ended at once: the window stays
        }
        return;
    case Unwritten::GoOn:
        break;
    }
    RunGuarded(m_prompts, this, [this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

TForm1::Unwritten TForm1::askOverUnwrittenChanges(bool offerWrite) {
    const int changed = m_status->changeCount();
    if (changed == 0) {
        return Unwritten::GoOn;
    }
    QStringList buttons;
    if (offerWrite) {
        buttons << tr("Write All");
    }
    buttons << tr("Discard") << tr("Cancel");
    const int answer = m_prompts.choose(
        this,
        tr("%n fields changed are not written to the controller yet; Discard loses the changes.",
           nullptr, changed),
        tr("Unwritten changes"), buttons, int(buttons.size()) - 1);
    if (answer == int(buttons.size()) - 1) {
        return Unwritten::Stay;
    }
    return offerWrite && answer == 0 ? Unwritten::WriteFirst : Unwritten::GoOn;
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
    m_session.status().statusFlag2 = 0;
    m_state.languageFlag = ReadLanguageStyle(m_exeDir);
    ApplyLanguage(*this, m_state.languageFlag);
    m_translations.apply(m_state.languageFlag);
    ApplyWheelLimits(m_ui.rimzise_inch->currentIndex());
    m_ui.VerifyAfterWrite1->setChecked(
        platform::ReadProfileInt(portconfig::PortSettingsPath(m_exeDir), QStringLiteral("Options"),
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
    platform::MarkHidden(portconfig::PortSettingsPath(m_exeDir));
}

void TForm1::FormClose() {
    m_avs1.close();
}

void TForm1::AVS1ReceiveData(const QByteArray& bytes) {
    m_session.receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
    advanceWrite();
}

void TForm1::Btn_OpenClick() {
    m_avs1.CommName = m_portResolver(portconfig::ReadPortNumber(m_exeDir));
    try {
        m_avs1.open();
    } catch (const platform::CommOpenError& error) {
        // The component's own text means little to the user: say why and what to do.
        m_ui.Btn_Read->setEnabled(false);
        m_ui.Btn_Save->setEnabled(false);
        m_ui.Btn_Open->setEnabled(true);
        showPortStatus(PortState::NotOpened);
        m_prompts.warning(this, MessageText(Message::OpenPortError, m_state.languageFlag),
                          MessageText(Message::WarningTitle, m_state.languageFlag),
                          platform::ExplainPortOpenFailure(m_avs1.CommName, error.error(),
                                                           QString::fromStdString(error.what()))
                              .text());
        return;
    }
    m_ui.Btn_Read->setEnabled(true);
    m_ui.Btn_Save->setEnabled(true);
    m_ui.Btn_Open->setEnabled(false);
    forgetController();
    showPortStatus(PortState::Open);
}

void TForm1::endRead() {
    m_reading = false;
    m_status->endProgress();
}

void TForm1::forgetController() {
    m_controller.reset();
    m_changedToday.reset();
}

void TForm1::releasePort(PortState state, const std::string& why) {
    m_ui.Btn_Read->setEnabled(false);
    m_ui.Btn_Save->setEnabled(false);
    m_ui.Btn_Open->setEnabled(true);
    m_session.status().controllerOnline = 0;
    m_session.status().debuggerLinked = 0;
    m_state.settingsRead = false;
    m_avs1.close();
    forgetController();
    endRead();
    m_write.portLost(why);
    showPortStatus(state);
}

void TForm1::AVS1RequestHangup() {
    releasePort(PortState::Removed, "the debugger was removed");
    m_prompts.warning(this, QStringLiteral("Debugger was removed"), Prompts::warringTitle());
    finishWrite();
}

void TForm1::ClosePort1Click() {
    releasePort(PortState::Closed, "the port was closed");
    m_status->say([] { return tr("Port closed"); });
    finishWrite();
}

void TForm1::Timer1Timer() {
    proto::LinkStatus& link = m_session.status();
    advanceWrite();
    if (m_reading) {
        m_status->setProgress(m_session.readCounter());
    }
    // A read-back belongs to the write: no automatic copy for it.
    if (m_session.readCounter() == proto::responsesPerRead && !m_write.running()) {
        m_session.setReadCounter(0);
        endRead();
        if (std::all_of(m_state.blockFilled.begin(), m_state.blockFilled.end(),
                        [](bool filled) { return filled; })) {
            m_controller = m_session.image();
            m_shownFile.clear();
            m_source = {};
        }
        if (!m_state.settingsRead) {
            saveAutomaticCopy();
        } else {
            m_status->say([] {
                return tr("All settings read; no automatic copy, as they were read already");
            });
        }
    }
    // An indicator repaints only when its colour changes; it says its state in words, which
    // screen readers read.
    const auto paint = [](TShape* shape, bool on, const QString& onWords) {
        shape->setBrushColor(on ? kLime : kSilver);
        shape->setStateText(on ? onWords : tr("off"));
    };
    paint(m_ui.Shape1, link.debuggerLinked, tr("on"));
    paint(m_ui.Shape2, link.controllerOnline, tr("on"));
    if (!link.debuggerLinked || !link.controllerOnline) {
        m_state.settingsRead = false;
        forgetController();
        endRead();
    }
    const bool busy = link.busy();
    paint(m_ui.Shape3, busy, tr("blinking"));
    m_ui.Shape3->setHidden(busy && !m_ui.Shape3->isHidden());
    const bool ready = !busy && link.controllerOnline && link.debuggerLinked && !m_write.running();
    m_ui.Btn_Read->setEnabled(ready);
    m_ui.Btn_Save->setEnabled(ready);
}

void TForm1::saveAutomaticCopy() {
    const QString path = m_write.saveCopy(m_session.image());
    m_status->say([path] { return tr("Automatic copy: %1").arg(QDir::toNativeSeparators(path)); });
    m_prompts.information(this,
                          MessageText(Message::ReadFinishedPrefix, m_state.languageFlag) +
                              QDir::toNativeSeparators(path),
                          MessageText(Message::NoticeTitle, m_state.languageFlag));
    // Only once the notice is closed: ticks go on while it is open.
    m_state.settingsRead = true;
}

void TForm1::Btn_ReadClick() {
    if (!m_session.status().debuggerLinked || !m_session.status().controllerOnline) {
        m_prompts.warning(this, QStringLiteral("Debugger disconnect or controller is off-line"),
                          Prompts::warringTitle());
        return;
    }
    // Only blocks of this read count: a block missed now must not stand in for this
    // controller's with bytes of another one.
    m_state.blockFilled.fill(false);
    m_changedToday.reset();
    m_session.sendReadAll();
    m_reading = true;
    m_status->startProgress();
}

// Writing blocks that never held the controller's bytes would wipe its configuration with zeros
// (voltages, currents, motor data), or send another controller's.
bool TForm1::writtenBlocksFilled() const {
    return std::all_of(
        settings::WritableBlocks.begin(), settings::WritableBlocks.end(), [this](const auto& b) {
            return m_state
                .blockFilled[static_cast<std::size_t>(settings::BlockIndexForObject(b.objectId))];
        });
}

void TForm1::Btn_Save1Click() {
    const qint32 flag = m_state.languageFlag;
    if (!m_state.settingsRead || !writtenBlocksFilled()) {
        m_prompts.warning(this, MessageText(Message::ReadAllFirst, flag),
                          MessageText(Message::WarningTitle, flag));
        return;
    }
    if (m_write.running()) {
        return;
    }
    // What the confirmation lists and the fields show is what goes out.
    BringIntoRange(*this);
    if (!m_prompts.confirm(this, MessageText(Message::WriteConfirmQuestion, flag),
                           writeAllDetails())) {
        return;
    }
    // A wheel size that is no number ends here with its error box, before anything is sent.
    settings::SettingsImage scratch = m_session.image();
    CollectSpeedWheel(*this, scratch);
    // What the confirmation listed is what goes out.
    const settings::SettingsImage toWrite = PreviewWrite(*this, m_session.image(), true);
    OrderLevels(LevelFields(*this, settings::levelSpeedLimit), settings::OrderLevelsDownward);
    OrderLevels(LevelFields(*this, settings::levelCurrentLimit), settings::OrderLevelsDownward);
    OrderLevels(LevelFields(*this, settings::levelAcceleration), settings::OrderLevelsUpward);
    QString beforeCopy;
    if (m_controller) {
        try {
            beforeCopy = m_write.keepBeforeCopy(*m_controller);
        } catch (const settings::SettingsFileError& error) {
            m_prompts.warning(this,
                              tr("Nothing was written: the controller's settings could not be "
                                 "kept before the write.\n%1")
                                  .arg(QString::fromStdString(error.what())),
                              MessageText(Message::WarningTitle, flag));
            return;
        }
    }
    const QString unrecorded =
        m_write.start({.program = {},
                       .device = m_avs1.CommName,
                       .controller = m_controller.value_or(m_session.image()),
                       .beforeCopy = beforeCopy,
                       .changes = {},
                       .profile = m_source.profile,
                       .profileSha256 = m_source.profileSha256,
                       .restoring = m_source.restoring},
                      toWrite, m_ui.VerifyAfterWrite1->isChecked());
    if (!unrecorded.isEmpty()) {
        m_prompts.warning(
            this,
            tr("Nothing was written: the write could not be recorded in the write "
               "history %1.\n%2")
                .arg(QDir::toNativeSeparators(platform::WriteHistoryPath(m_files)), unrecorded),
            MessageText(Message::WarningTitle, flag));
        return;
    }
    m_status->say([] { return tr("Writing..."); });
    // The frames go out a pause apart while the port's events run; the user's input waits.
    QEventLoop loop;
    QTimer pace;
    connect(&pace, &QTimer::timeout, &loop, [&] {
        advanceWrite();
        if (!m_write.sending()) {
            loop.quit();
        }
    });
    if (m_write.sending()) {
        pace.start(10);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!m_write.running()) {
        finishWrite();
    } else {
        // The end of the write and the read-back come with the ticks and the frames.
        m_status->say(
            [] { return tr("The commit was sent; waiting for the controller to confirm it..."); });
    }
}

void TForm1::advanceWrite() {
    if (!m_write.running()) {
        return;
    }
    m_write.advance();
    if (m_write.readingBack() && !m_reading) {
        m_reading = true;
        m_status->startProgress();
        m_status->say([] { return tr("Reading back what was written..."); });
    }
    finishWrite();
}

void TForm1::finishWrite() {
    if (!m_write.takeFinished()) {
        return;
    }
    using Check = proto::WriteOutcome::Check;
    const proto::WriteOutcome& outcome = m_write.outcome();
    // Whatever a read-back counted belongs to the write.
    m_session.setReadCounter(0);
    endRead();
    if (outcome.commitSent && outcome.check != Check::Differs) {
        // The fields' values went out: the image takes them, and the marks clear.
        m_session.image() = settings::WithWrittenBlocks(m_session.image(), m_write.written());
    }
    const std::optional<settings::SettingsImage> before = m_controller;
    if (outcome.check == Check::Verified || outcome.check == Check::Differs) {
        m_controller = outcome.readBack;
    } else if (outcome.succeeded()) {
        m_controller = m_session.image();
    } else {
        // Sent in part, or committed without a word back: unknown until the next Read All.
        forgetController();
        if (!outcome.commitSent) {
            m_state.settingsRead = false;
        }
    }
    // The sheet lists what a confirmed write changed, when what the controller held is known.
    m_changedToday = outcome.succeeded() && before
                         ? std::optional(sheet::ChangedToday{QDateTime::currentDateTime(),
                                                             settings::MakeSheet(*before)})
                         : std::nullopt;
    const QString historyError = m_write.record();
    m_source = {};
    m_status->say([outcome, historyError, time = QTime::currentTime()] {
        const QString status = WriteOutcomeStatus(outcome, time);
        return historyError.isEmpty()
                   ? status
                   : tr("%1 (not recorded in the write history: %2)").arg(status, historyError);
    });
    markChanges();
    if (m_closeAfterWrite) {
        m_closeAfterWrite = false;
        if (outcome.succeeded()) {
            QTimer::singleShot(0, this, &QWidget::close);
        }
    }
    const QString warning = WriteOutcomeWarning(outcome, m_write.written());
    if (!warning.isEmpty()) {
        m_prompts.warning(this, warning, MessageText(Message::WarningTitle, m_state.languageFlag));
    }
}

QString TForm1::writeAllDetails() {
    bool wheelUnreadable = false;
    const settings::SettingsImage preview =
        PreviewWrite(*this, m_session.image(), true, &wheelUnreadable);
    return WriteConfirmationDetails(m_controller, m_shownFile, preview,
                                    wheelUnreadable
                                        ? tr("%1: '%2' is not a number")
                                              .arg(CaptionText(settings::wheelSizeCode.caption),
                                                   m_ui.rimzise_inch->currentText())
                                        : QString());
}

void TForm1::VerifyAfterWrite1Click() {
    platform::WriteProfileString(
        portconfig::PortSettingsPath(m_exeDir), QStringLiteral("Options"), QStringLiteral("Verify"),
        m_ui.VerifyAfterWrite1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TForm1::showValues(const std::function<void()>& show) {
    {
        m_showingValues = true;
        const auto shown = qScopeGuard([this] { m_showingValues = false; });
        show();
    }
    markChanges();
}

void TForm1::markChanges() {
    if (m_showingValues) {
        return;
    }
    const int changes = m_marks.update(*this, m_session.image(), m_state.blockFilled);
    if (changes > 0) {
        m_changedToday.reset();
    }
    m_status->showChanges(changes);
}

void TForm1::UartSet1Click() {
    portconfig::RunPortSettingsDialog(m_prompts, m_exeDir, this);
    showPortStatus(m_avs1.isOpen() ? PortState::Open : PortState::Closed);
}

void TForm1::setDevice(const QString& device) {
    m_device = device;
    m_portResolver = [device](qint32) { return device; };
    showPortStatus(PortState::Closed);
}

void TForm1::showPortStatus(PortState state) {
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
        m_status->showPort([device = m_device, words] {
            //: the status bar: a device, the state of the port
            return tr("%1: %2").arg(device, words());
        });
        return;
    }
    const qint32 port = portconfig::ReadPortNumber(m_exeDir);
    const QString device = m_portResolver(port);
    m_status->showPort([port, device, words] {
        //: the status bar: a port, its device, the state of the port
        return tr("%1 (%2): %3")
            .arg(platform::PortName(port), device.isEmpty() ? tr("no device") : device, words());
    });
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
    const QString folder = m_files.tempDir;
    QDir().mkpath(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        m_prompts.warning(this,
                          tr("No file manager could open the backup folder %1")
                              .arg(QDir::toNativeSeparators(folder)),
                          MessageText(Message::WarningTitle, m_state.languageFlag));
    }
}

void TForm1::About1Click() {
    m_prompts.information(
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
                 QDir::toNativeSeparators(QDir(m_exeDir).absolutePath()),
                 QDir::toNativeSeparators(QDir(m_files.tempDir).absolutePath())),
        tr("About eBikeSet"));
}

void TForm1::EnglishChinese1Click() {
    m_state.languageFlag = m_state.languageFlag == 0 ? 1 : 0;
    ApplyLanguage(*this, m_state.languageFlag);
    m_translations.apply(m_state.languageFlag); // the window retranslates on LanguageChange
    WriteLanguageStyle(m_exeDir, m_state.languageFlag);
}

void TForm1::ReadFille1Click() {
    if (askOverUnwrittenChanges(false) == Unwritten::Stay) {
        return;
    }
    const QString name = m_prompts.openFileName(this, kSettingsFilter,
                                                StartFolder(portconfig::ReadLastFolder(m_exeDir)));
    if (name.isEmpty()) {
        return;
    }
    try {
        openSettingsFile(QFile::encodeName(name).toStdString());
    } catch (const settings::SettingsFileError&) {
        m_status->say([name] { return tr("Not read: %1").arg(QDir::toNativeSeparators(name)); });
        throw; // the error box says why
    }
    portconfig::WriteLastFolder(m_exeDir, QFileInfo(name).absolutePath());
}

void TForm1::openSettingsFile(const std::string& path) {
    settings::LoadSettingsFile(path, m_session.image());
    m_state.blockFilled.fill(true);
    m_changedToday.reset();
    m_shownFile = QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
    m_source = {};
    m_status->say([file = m_shownFile] {
        return tr("Showing the file %1, not the controller's settings").arg(file);
    });
    showValues([this] { ShowAllBlocks(*this, m_session.image()); });
}

void TForm1::CompareWithFile1Click() {
    const QString name = m_prompts.openFileName(this, kSettingsFilter,
                                                StartFolder(portconfig::ReadLastFolder(m_exeDir)));
    if (name.isEmpty()) {
        return;
    }
    settings::SettingsImage file;
    settings::LoadSettingsFile(QFile::encodeName(name).toStdString(), file);
    // The window's values: what a Write All would take from the fields, before the level passes.
    auto* dialog = new DifferencesDialog(
        settings::CompareImages(PreviewWrite(*this, m_session.image(), false), file), tr("window"),
        QFileInfo(name).fileName(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void TForm1::Backups1Click() {
    BackupsDialog dialog(m_files.tempDir, this);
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

// A copy goes back to the controller it was taken from, through Write All's confirmation,
// and is recorded in the history as a restore.
void TForm1::writeBackToController(const std::string& path) {
    const qint32 flag = m_state.languageFlag;
    const QString shown =
        QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!m_controller) {
        m_prompts.warning(this,
                          tr("Read All first: a copy is written back only to the controller it "
                             "was taken from, so this controller's serial number must be known."),
                          MessageText(Message::WarningTitle, flag));
        return;
    }
    settings::SettingsImage copy;
    try {
        settings::LoadSettingsFile(path, copy);
    } catch (const settings::SettingsFileError& error) {
        m_prompts.warning(
            this,
            tr("The copy %1 cannot be read: %2").arg(shown, QString::fromStdString(error.what())),
            MessageText(Message::WarningTitle, flag));
        return;
    }
    const auto text = [](const settings::SettingsImage& image, const settings::Block& block) {
        return QString::fromLatin1(settings::BlockText(image, block));
    };
    if (text(copy, settings::serialNumber) != text(*m_controller, settings::serialNumber) ||
        text(copy, settings::modelName) != text(*m_controller, settings::modelName)) {
        if (!m_prompts.confirm(
                this,
                tr("The copy %1 was taken from another controller (serial number %2, model "
                   "%3); this one is serial number %4, model %5. Write it all the same?")
                    .arg(shown, text(copy, settings::serialNumber), text(copy, settings::modelName),
                         text(*m_controller, settings::serialNumber),
                         text(*m_controller, settings::modelName)))) {
            return;
        }
    }
    openSettingsFile(path);
    m_source.restoring = QFile::decodeName(QByteArray::fromStdString(path));
    Btn_Save1Click();
    // Recorded with the write, if it began; fields the user edits later are no restore.
    m_source.restoring.clear();
}

void TForm1::ExportSheet1Click() {
    const qint32 flag = m_state.languageFlag;
    // The sheet says what the controller holds; without it, what the window last read or loaded,
    // and says so.
    sheet::SheetPage page;
    page.date = QDate::currentDate();
    page.languageFlag = flag;
    if (!m_controller) {
        if (!std::all_of(m_state.blockFilled.begin(), m_state.blockFilled.end(),
                         [](bool filled) { return filled; })) {
            m_prompts.warning(this, MessageText(Message::ReadAllFirst, flag),
                              MessageText(Message::WarningTitle, flag));
            return;
        }
        page.note =
            m_shownFile.isEmpty()
                ? tr("The settings last read; the controller is no longer on line.")
                : tr("The settings of the file %1, not read from a controller.").arg(m_shownFile);
    } else if (m_changedToday) {
        page.changed = m_changedToday;
    }
    // The shop and the technician stay for the next sheet; the customer's details do not.
    const std::optional<QStringList> lines = m_prompts.fields(
        this, tr("Settings sheet"),
        {tr("Shop:"), tr("Technician:"), tr("Customer:"), tr("Frame number:")},
        {portconfig::ReadShopName(m_exeDir), portconfig::ReadTechnicianName(m_exeDir), {}, {}});
    if (!lines || lines->size() != 4) {
        return;
    }
    page.shop = lines->at(0).simplified();
    page.technician = lines->at(1).simplified();
    page.customer = lines->at(2).simplified();
    page.frameNumber = lines->at(3).simplified();
    const settings::SettingsImage image = m_controller.value_or(m_session.image());
    QString proposed = ProposedFileName(image, page.date);
    proposed.chop(4); // ".can"
    QString name = m_prompts.saveFileName(this, tr("PDF document *.pdf|*.pdf"),
                                          QDir(StartFolder(portconfig::ReadLastFolder(m_exeDir)))
                                              .filePath(proposed + QStringLiteral("_sheet.pdf")));
    if (name.isEmpty()) {
        return;
    }
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".pdf");
    }
    const QByteArray pdf = sheet::SettingsSheetPdf(settings::MakeSheet(image), page);
    const QString why =
        pdf.isEmpty() ? tr("the PDF could not be made") : platform::WriteWholeFile(name, pdf);
    if (!why.isEmpty()) {
        m_status->say([name] {
            return tr("Settings sheet not saved to %1").arg(QDir::toNativeSeparators(name));
        });
        m_prompts.warning(this,
                          tr("The settings sheet could not be saved to %1: %2")
                              .arg(QDir::toNativeSeparators(name), why),
                          MessageText(Message::WarningTitle, flag));
        return;
    }
    // Changes waiting for Write All are not on the controller, so not on its sheet.
    const std::size_t pending =
        m_controller
            ? settings::DifferingValues(PreviewWrite(*this, m_session.image(), false), image).size()
            : 0;
    m_status->say([name, pending] {
        return pending == 0 ? tr("Settings sheet saved to %1").arg(QDir::toNativeSeparators(name))
                            : tr("Settings sheet saved to %1; it shows the controller's settings, "
                                 "without the fields changed and not written yet (%2)")
                                  .arg(QDir::toNativeSeparators(name))
                                  .arg(pending);
    });
    portconfig::WriteLastFolder(m_exeDir, QFileInfo(name).absolutePath());
    portconfig::WriteSheetNames(m_exeDir, page.shop, page.technician);
}

void TForm1::ApplyProfile1Click() {
    const qint32 flag = m_state.languageFlag;
    const auto refuse = [&](const QString& why) {
        m_prompts.warning(this, why, MessageText(Message::WarningTitle, flag));
    };
    // A profile is checked against the controller it goes to: without one, nothing to check.
    if (!m_controller) {
        refuse(tr("No profile can be applied: no controller was read on this link. Read All "
                  "first, so the profile's models and hardware versions can be checked."));
        return;
    }
    if (askOverUnwrittenChanges(false) == Unwritten::Stay) {
        return;
    }
    const QString name = m_prompts.openFileName(this, tr("profile *.profile|*.profile"),
                                                StartFolder(portconfig::ReadLastFolder(m_exeDir)));
    if (name.isEmpty()) {
        return;
    }
    const QString shown = QDir::toNativeSeparators(name);
    const auto refuseErrors = [&](const QString& errors) {
        refuse(tr("The profile %1 is not applied:\n%2").arg(shown, errors));
    };
    const rules::ProfileFile file = rules::ReadProfileFile(QFile::encodeName(name));
    if (file.error) {
        refuseErrors(InputErrorText(*file.error));
        return;
    }
    rules::CheckedProfile checked = rules::CheckProfile(file.text);
    auto sizes = rules::WheelSizes::Listed;
    if (rules::OnlyUnlistedWheelSizes(checked.errors)) {
        // A wheel size outside the list only when the user says so.
        const auto size = std::find_if(
            checked.profile.settings.begin(), checked.profile.settings.end(),
            [](const settings::ProfileSetting& s) { return s.name == settings::kWheelSizeName; });
        if (!m_prompts.confirm(
                this, tr("The profile %1 sets the wheel size %2, which is not in the wheel-size "
                         "list. A wrong wheel size makes the bike's speed reading, and so its "
                         "speed limit, wrong. Apply it all the same?")
                          .arg(shown, QString::fromStdString(size->value).trimmed()))) {
            return;
        }
        sizes = rules::WheelSizes::Any;
        checked = rules::CheckProfile(file.text, sizes);
    }
    if (!checked.errors.empty()) {
        refuseErrors(InputErrorLines(checked.errors));
        return;
    }
    const settings::Profile& profile = checked.profile;
    QStringList reasons;
    for (const rules::ProfileMismatch& item : rules::ProfileMismatches(profile, *m_controller)) {
        reasons << tr("%1 '%2' on the controller, the profile is for %3")
                       .arg(item.block == &settings::modelName ? tr("model")
                                                               : tr("hardware version"),
                            item.held, item.meantFor.join(QStringLiteral(", ")));
    }
    if (!reasons.isEmpty()) {
        refuse(tr("The profile %1 is not applied: it is not meant for this controller (%2).")
                   .arg(shown, reasons.join(tr("; "))));
        return;
    }
    const rules::AppliedProfile applied = rules::ApplyProfile(*m_controller, profile, sizes);
    if (!applied.errors.empty()) {
        refuseErrors(InputErrorLines(applied.errors));
        return;
    }
    // The fields start from the controller's values, so the marks and Write All's confirmation
    // show the profile's changes against it.
    m_session.image() = *m_controller;
    m_shownFile.clear();
    m_source = {QString::fromStdString(profile.name), rules::Sha256Hex(file.text), {}};
    showValues([&] { ShowAllBlocks(*this, applied.image); });
    const auto changes = int(settings::DifferingValues(*m_controller, applied.image).size());
    m_status->say([shown, changes] {
        return tr("Profile %1 put in the fields, changes against the controller: %2; nothing is "
                  "written until Write All")
            .arg(shown)
            .arg(changes);
    });
    portconfig::WriteLastFolder(m_exeDir, QFileInfo(name).absolutePath());
}

void TForm1::SaveAsProfile1Click() {
    const qint32 flag = m_state.languageFlag;
    // The fields the window would change: its values before the level passes against the
    // settings read or loaded.
    const settings::SettingsImage preview = PreviewWrite(*this, m_session.image(), false);
    QStringList fields;
    for (const settings::FieldValue& v : settings::DifferingValues(m_session.image(), preview)) {
        fields << QString::fromStdString(settings::FieldValueName(v));
    }
    if (fields.isEmpty()) {
        m_prompts.information(this,
                              tr("No field is changed: a profile holds the fields changed since "
                                 "the last read, load or write."),
                              MessageText(Message::NoticeTitle, flag));
        return;
    }
    QString name = m_prompts.saveFileName(this, tr("profile *.profile|*.profile"),
                                          QDir(StartFolder(portconfig::ReadLastFolder(m_exeDir)))
                                              .filePath(QStringLiteral("settings.profile")));
    if (name.isEmpty()) {
        return;
    }
    if (!name.endsWith(QStringLiteral(".profile"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".profile");
    }
    const QString shown = QDir::toNativeSeparators(name);
    const std::optional<QString> profileName =
        m_prompts.text(this, tr("Name of the profile:"), tr("Save as profile"),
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
        m_status->say([shown] { return tr("Profile not saved to %1").arg(shown); });
        m_prompts.warning(this, tr("The profile could not be saved to %1: %2").arg(shown, why),
                          MessageText(Message::WarningTitle, flag));
        return;
    }
    m_status->say([shown, count = fields.size()] {
        return tr("Profile saved to %1, fields: %2").arg(shown).arg(count);
    });
    portconfig::WriteLastFolder(m_exeDir, QFileInfo(name).absolutePath());
}

void TForm1::Savetofile1Click() {
    const QString proposed =
        QDir(StartFolder(portconfig::ReadLastFolder(m_exeDir)))
            .filePath(ProposedFileName(m_session.image(), QDate::currentDate()));
    QString name = m_prompts.saveFileName(this, kSettingsFilter, proposed);
    if (name.isEmpty()) {
        return;
    }
    // A name picked in the dialog usually has the extension already.
    if (!name.endsWith(QStringLiteral(".can"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".can");
    }
    try {
        settings::SaveSettingsFile(QFile::encodeName(name).toStdString(), m_session.image());
    } catch (const settings::SettingsFileError&) {
        m_status->say([name] { return tr("Not saved to %1").arg(QDir::toNativeSeparators(name)); });
        throw; // the error box says why
    }
    m_status->say([name] { return tr("Saved to %1").arg(QDir::toNativeSeparators(name)); });
    if (writtenBlocksFilled()) {
        m_state.settingsRead = true;
    }
    portconfig::WriteLastFolder(m_exeDir, QFileInfo(name).absolutePath());
}

// Changing a level has no immediate effect: Write All puts the levels in order and sends them.
void TForm1::SpinESpinEdit_6011_49Change() {}
void TForm1::SpinESpinEdit_6011_40Change() {}
void TForm1::SpinEdit_6010_1Change() {}
