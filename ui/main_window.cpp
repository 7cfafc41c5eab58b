#include "ui/main_window.h"

#include "platform/file_attributes.h"
#include "platform/port_map.h"
#include "platform/port_open_failure.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/shape.h"
#include "portconfig/port_dialog.h"
#include "portconfig/port_settings.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/wheel_table.h"
#include "ui/codecs.h"
#include "ui/language.h"
#include "ui/toolbar_icons.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QScreen>
#include <QShowEvent>
#include <QThread>

#include <array>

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

TForm1::TForm1(AppState& state, Prompts& prompts, const QString& exeDir, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_prompts(prompts),
      m_files(platform::UserFileLocations(exeDir)), m_exeDir(m_files.settingsDir),
      m_portResolver([dir = m_exeDir](qint32 port) {
          return platform::PortDevicePath(port, portconfig::PortSettingsPath(dir));
      }),
      m_transmit(state.tx, AVS1, [] { QCoreApplication::processEvents(); }),
      m_dispatcher(
          state.linkStatus, state.readCounter, state.image,
          [this](const settings::Block& block) { ShowBlock(*this, m_state.image, block); }) {
    ui.setupUi(this);
    SetUpLook();
    SetUpAccessibility();
    ui.GroupBox7->hide();
    // The activity indicator blinks by hiding; its place in the layout stays.
    QSizePolicy blink = ui.Shape3->sizePolicy();
    blink.setRetainSizeWhenHidden(true);
    ui.Shape3->setSizePolicy(blink);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(250);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(50);

    // The close-up fires whenever the list closes, also without a new choice; selecting an item
    // from code does not open the list and so does not fire it.
    m_wheelPopup = ui.rimzise_inch->view()->parentWidget();
    m_wheelPopup->installEventFilter(this);

    ConnectHandlers();
    Timer1.start();

    resize(kWidth, kHeight);
    if (const QScreen* s = screen()) {
        move(s->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
    FormCreate();
}

void TForm1::SetUpLook() {
    QFont base = font();
    base.setFamilies({QString::fromUtf8("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")});
    base.setPixelSize(16);
    setFont(base);
    setAttribute(Qt::WA_WindowPropagation); // menus and dialogs owned here use the same font
    setWindowIcon(WindowIcon());

    ui.Btn_Open->setIcon(OpenPortIcon());
    ui.Btn_Read->setIcon(ReadAllIcon());
    ui.Btn_Save->setIcon(WriteAllIcon());
    for (QToolButton* b : {ui.Btn_Open, ui.Btn_Read, ui.Btn_Save}) {
        b->setFont(PixelFont(base, 19, false));
        b->setIconSize(QSize(28, 28));
    }
    ui.ToolBar1->setBackgroundRole(QPalette::Midlight);

    // Group captions are bold, their contents are not.
    for (QGroupBox* g : findChildren<QGroupBox*>()) {
        g->setFont(PixelFont(base, 16, true));
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->setFont(PixelFont(base, 16, false));
        }
    }
    for (QLabel* row : {ui.Label111, ui.Label112, ui.Label113, ui.Label3, ui.Label5, ui.Label6,
                        ui.Label7, ui.Label8, ui.Label9}) {
        row->setFont(PixelFont(base, 19, true));
    }

    const QColor menu = palette().color(QPalette::Window);
    const QColor buttonFace = palette().color(QPalette::Button);
    for (QWidget* f : {ui.info_hardware, ui.info_software, ui.info_model, ui.info_sn}) {
        SetBase(f, menu);
    }
    for (QWidget* f : {ui.info_vol, ui.info_cur, ui.info_overvol, ui.info_lowvol,
                       ui.info_restorevol, ui.motor_type_d18}) {
        SetBase(f, kLightGrey);
    }
    for (QWidget* f :
         {ui.motor_pairs_d19, ui.motor_rr_d22_d23, ui.motor_speed_sensor_d20, ui.motor_temp_d21}) {
        SetBase(f, buttonFace);
    }
    for (QWidget* f : {ui.SpinEdit_6010_14_15, ui.SpinEdit_6010_18_19, ui.SpinEdit_6010_26_27}) {
        SetBase(f, kLightGrey);
    }
}

void TForm1::SetUpAccessibility() {
    const std::array<std::pair<QLabel*, QWidget*>, 20> buddies{{
        {ui.Label96, ui.info_hardware},
        {ui.Label97, ui.info_software},
        {ui.Label98, ui.info_model},
        {ui.Label99, ui.info_sn},
        {ui.Label122, ui.info_vol},
        {ui.Label123, ui.info_cur},
        {ui.Label126, ui.info_overvol},
        {ui.Label127, ui.info_lowvol},
        {ui.Label128, ui.info_restorevol},
        {ui.Label134, ui.motor_type_d18},
        {ui.Label135, ui.motor_pairs_d19},
        {ui.Label136, ui.motor_rr_d22_d23},
        {ui.Label1, ui.motor_speed_sensor_d20},
        {ui.Label137, ui.motor_temp_d21},
        {ui.Label100, ui.speedlimit},
        {ui.Label101, ui.rimzise_inch},
        {ui.Label103, ui.rimzise_mm},
        {ui.Label120, ui.startupangle},
        {ui.Label2, ui.Shape1},
        {ui.Label4, ui.Shape2},
    }};
    for (const auto& [label, field] : buddies) {
        label->setBuddy(field);
    }
    ui.Label16->setBuddy(ui.Shape3);

    // Level fields have no label of their own: name them by column header and row number, as
    // the rows stand in the grid. The names stay English whatever the caption language.
    const std::array<const char*, 3> headers{"Speed Limit(%)", "Current Limit(%)",
                                             "Acceleration(1-8)"};
    for (int row = 1; row <= 9; ++row) {
        for (int col = 1; col <= 3; ++col) {
            QLayoutItem* item = ui.layoutAdvanceSettings->itemAtPosition(row, col);
            if (item != nullptr && item->widget() != nullptr) {
                item->widget()->setAccessibleName(QStringLiteral("%1 %2").arg(
                    QString::fromUtf8(headers[col - 1]), QString::number(row)));
            }
        }
    }
    const std::array<QWidget*, 3> ramps{ui.SpinEdit_6010_14_15, ui.SpinEdit_6010_18_19,
                                        ui.SpinEdit_6010_26_27};
    for (int i = 0; i < 3; ++i) {
        ramps[i]->setAccessibleName(QStringLiteral("Motor Ramp Curve(1-500) %1").arg(i + 1));
    }
}

// Handlers run guarded: an exception ends the handler and shows the standard error box.
void TForm1::ConnectHandlers() {
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunGuarded(m_prompts, this, [&] { (this->*handler)(); }); };
    };
    connect(ui.Btn_Open, &QToolButton::clicked, this, guarded(&TForm1::Btn_OpenClick));
    connect(ui.Btn_Read, &QToolButton::clicked, this, guarded(&TForm1::Btn_ReadClick));
    connect(ui.Btn_Save, &QToolButton::clicked, this, guarded(&TForm1::Btn_Save1Click));
    connect(ui.UartSet1, &QAction::triggered, this, guarded(&TForm1::UartSet1Click));
    connect(ui.EnglishChinese1, &QAction::triggered, this, guarded(&TForm1::EnglishChinese1Click));
    connect(ui.ReadFille1, &QAction::triggered, this, guarded(&TForm1::ReadFille1Click));
    connect(ui.Savetofile1, &QAction::triggered, this, guarded(&TForm1::Savetofile1Click));
    connect(&Timer1, &QTimer::timeout, this, guarded(&TForm1::Timer1Timer));
    connect(&Timer2, &QTimer::timeout, this, guarded(&TForm1::Timer2Timer));
    // The receive path never throws.
    connect(&AVS1, &platform::TComm::receiveData, this, &TForm1::AVS1ReceiveData);
    connect(&AVS1, &platform::TComm::requestHangup, this, guarded(&TForm1::AVS1RequestHangup));

    for (TSpinEdit* s : SpeedLevelFields(ui)) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinESpinEdit_6011_49Change);
    }
    for (TSpinEdit* s : CurrentLevelFields(ui)) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinESpinEdit_6011_40Change);
    }
    for (TSpinEdit* s : AccelerationFields(ui)) {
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
    RunGuarded(m_prompts, this, [this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_wheelPopup && event->type() == QEvent::Hide) {
        rimzise_inchCloseUp();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormCreate() {
    m_state.linkStatus.statusFlag2 = 0;
    m_state.languageFlag = ReadLanguageStyle(m_exeDir);
    ApplyLanguage(ui, m_state.languageFlag);
    ApplyWheelLimits(ui.rimzise_inch->currentIndex());
}

void TForm1::ApplyWheelLimits(int row) {
    if (row < 0 || row >= static_cast<int>(settings::WheelSizeTable.size())) {
        return;
    }
    const auto& size = settings::WheelSizeTable[static_cast<std::size_t>(row)];
    TSpinEdit& mm = *ui.rimzise_mm;
    mm.setLimits(size.minCircumference, size.maxCircumference);
    // The limits alone leave the shown value as it is; pull it in explicitly. With equal limits
    // (no limits) this still sets the row's single value.
    if (mm.value() < size.minCircumference) {
        mm.setValue(size.minCircumference);
    }
    if (mm.value() > size.maxCircumference) {
        mm.setValue(size.maxCircumference);
    }
}

void TForm1::rimzise_inchCloseUp() {
    wheelTickCount = 0;
    Timer2.start();
}

void TForm1::Timer2Timer() {
    ++wheelTickCount;
    if (wheelTickCount < 2) {
        return;
    }
    Timer2.stop();
    const int row = settings::WheelRowOf(ui.rimzise_inch->currentText().toStdString());
    if (row < 0) {
        return;
    }
    ApplyWheelLimits(row);
    ui.rimzise_mm->setValue(
        settings::WheelSizeTable[static_cast<std::size_t>(row)].minCircumference);
}

void TForm1::FormShow() {
    platform::MarkHidden(portconfig::PortSettingsPath(m_exeDir));
}

void TForm1::FormClose() {
    AVS1.close();
}

void TForm1::AVS1ReceiveData(const QByteArray& bytes) {
    proto::AVS1ReceiveData(m_state.receiver,
                           reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()), m_dispatcher);
}

void TForm1::Btn_OpenClick() {
    AVS1.CommName = m_portResolver(portconfig::ReadPortNumber(m_exeDir));
    AVS1.BaudRate = 115200;
    try {
        AVS1.open();
    } catch (const platform::CommOpenError& error) {
        // The component's own text means little to the user: say why and what to do.
        ui.Btn_Read->setEnabled(false);
        ui.Btn_Save->setEnabled(false);
        ui.Btn_Open->setEnabled(true);
        m_prompts.warning(this, MessageText(Message::OpenPortError, m_state.languageFlag),
                          MessageText(Message::WarningTitle, m_state.languageFlag),
                          platform::ExplainPortOpenFailure(AVS1.CommName, error.error(),
                                                           QString::fromStdString(error.what()))
                              .text());
        return;
    }
    ui.Btn_Read->setEnabled(true);
    ui.Btn_Save->setEnabled(true);
    ui.Btn_Open->setEnabled(false);
}

void TForm1::AVS1RequestHangup() {
    ui.Btn_Read->setEnabled(false);
    ui.Btn_Save->setEnabled(false);
    ui.Btn_Open->setEnabled(true);
    m_state.linkStatus.controllerOnline = 0;
    m_state.linkStatus.debuggerLinked = 0;
    m_state.settingsRead = false;
    AVS1.close();
    m_prompts.warning(this, QStringLiteral("Debugger was removed"), QStringLiteral("Warring"));
}

void TForm1::Timer1Timer() {
    proto::LinkStatus& link = m_state.linkStatus;
    if (m_state.readCounter == 9) {
        m_state.readCounter = 0;
        if (!m_state.settingsRead) {
            SaveAutomaticCopy();
        }
    }
    // An indicator repaints only when its colour changes.
    const auto paint = [](TShape* shape, bool on) { shape->setBrushColor(on ? kLime : kSilver); };
    paint(ui.Shape1, link.debuggerLinked);
    paint(ui.Shape2, link.controllerOnline);
    if (!link.debuggerLinked || !link.controllerOnline) {
        m_state.settingsRead = false;
    }
    const bool busy = link.busyFlag0 || link.busyFlag1;
    paint(ui.Shape3, busy);
    ui.Shape3->setHidden(busy && !ui.Shape3->isHidden());
    const bool ready = !busy && link.controllerOnline && link.debuggerLinked;
    ui.Btn_Read->setEnabled(ready);
    ui.Btn_Save->setEnabled(ready);
}

void TForm1::SaveAutomaticCopy() {
    const QString folder = m_files.tempDir;
    QDir().mkpath(folder); // a failure shows as the save's own error
    const QString path = folder + QStringLiteral("/Temp") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hhmmss")) +
                         QStringLiteral(".can");
    settings::SaveSettingsFile(QFile::encodeName(path).toStdString(), m_state.image);
    m_prompts.information(this,
                          MessageText(Message::ReadFinishedPrefix, m_state.languageFlag) +
                              QDir::toNativeSeparators(path),
                          MessageText(Message::NoticeTitle, m_state.languageFlag));
    // Only once the notice is closed: ticks go on while it is open.
    m_state.settingsRead = true;
}

void TForm1::Btn_ReadClick() {
    if (!m_state.linkStatus.debuggerLinked || !m_state.linkStatus.controllerOnline) {
        m_prompts.warning(this, QStringLiteral("Debugger disconnect or controller is off-line"),
                          QStringLiteral("Warring"));
        return;
    }
    m_state.readCounter = 0;
    m_transmit.SendReadAllRequest();
}

void TForm1::Btn_Save1Click() {
    const qint32 flag = m_state.languageFlag;
    if (!m_state.settingsRead) {
        m_prompts.warning(this, MessageText(Message::ReadAllFirst, flag),
                          MessageText(Message::WarningTitle, flag));
        return;
    }
    if (!m_prompts.confirm(this, MessageText(Message::WriteConfirmQuestion, flag))) {
        return;
    }
    OrderLevels(SpeedLevelFields(ui), settings::OrderLevelsDownward);
    OrderLevels(CurrentLevelFields(ui), settings::OrderLevelsDownward);
    OrderLevels(AccelerationFields(ui), settings::OrderLevelsUpward);

    using Collect = void (*)(TForm1&, settings::SettingsImage&);
    constexpr std::array<Collect, 4> collects{CollectSpeedWheel, CollectStartupAngle,
                                              CollectAssistBlock, CollectSystemBlock};
    for (std::size_t i = 0; i < collects.size(); ++i) {
        collects[i](*this, m_state.image);
        const settings::Block& block = settings::WritableBlocks[i];
        m_transmit.SendWriteFrame(block.objectHigh(), block.objectLow(),
                                  static_cast<std::uint16_t>(block.capacity),
                                  m_state.image.bytes.data() + block.offset);
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
    m_transmit.SendCommitRequest();
}

void TForm1::UartSet1Click() {
    portconfig::RunPortSettingsDialog(m_prompts, m_exeDir, this);
}

void TForm1::EnglishChinese1Click() {
    m_state.languageFlag = m_state.languageFlag == 0 ? 1 : 0;
    ApplyLanguage(ui, m_state.languageFlag);
    WriteLanguageStyle(m_exeDir, m_state.languageFlag);
}

void TForm1::ReadFille1Click() {
    const QString name = m_prompts.openFileName(this, kSettingsFilter);
    if (name.isEmpty()) {
        return;
    }
    settings::LoadSettingsFile(QFile::encodeName(name).toStdString(), m_state.image);
    ShowAllBlocks(*this, m_state.image);
}

void TForm1::Savetofile1Click() {
    QString name = m_prompts.saveFileName(this, kSettingsFilter);
    if (name.isEmpty()) {
        return;
    }
    // A name picked in the dialog usually has the extension already.
    if (!name.endsWith(QStringLiteral(".can"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".can");
    }
    settings::SaveSettingsFile(QFile::encodeName(name).toStdString(), m_state.image);
    m_state.settingsRead = true;
}

// Changing a level has no immediate effect: Write All puts the levels in order and sends them.
void TForm1::SpinESpinEdit_6011_49Change() {}
void TForm1::SpinESpinEdit_6011_40Change() {}
void TForm1::SpinEdit_6010_1Change() {}
