#include "ui/main_window.h"

#include "platform/widgets/prompts.h"
#include "settings/wheel_table.h"
#include "ui/language.h"
#include "ui/toolbar_icons.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QScreen>
#include <QShowEvent>

#include <array>

namespace {

constexpr int kWidth = 922;
constexpr int kHeight = 800;

const QColor kLightGrey(240, 240, 240);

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

TForm1::TForm1(Prompts& prompts, const QString& exeDir, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts), m_exeDir(exeDir) {
    ui.setupUi(this);
    SetUpLook();
    SetUpAccessibility();
    ui.GroupBox7->hide();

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

    for (TSpinEdit* s :
         {ui.SpinESpinEdit_6011_49, ui.SpinESpinEdit_6011_50, ui.SpinESpinEdit_6011_51,
          ui.SpinESpinEdit_6011_52, ui.SpinESpinEdit_6011_53, ui.SpinESpinEdit_6011_54,
          ui.SpinESpinEdit_6011_55, ui.SpinESpinEdit_6011_56, ui.SpinESpinEdit_6011_57}) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinESpinEdit_6011_49Change);
    }
    for (TSpinEdit* s :
         {ui.SpinESpinEdit_6011_40, ui.SpinESpinEdit_6011_41, ui.SpinESpinEdit_6011_42,
          ui.SpinESpinEdit_6011_43, ui.SpinESpinEdit_6011_44, ui.SpinESpinEdit_6011_45,
          ui.SpinESpinEdit_6011_46, ui.SpinESpinEdit_6011_47, ui.SpinESpinEdit_6011_48}) {
        connect(s, &QSpinBox::valueChanged, this, &TForm1::SpinESpinEdit_6011_40Change);
    }
    for (TSpinEdit* s : {ui.SpinEdit_6010_1, ui.SpinEdit_6010_2, ui.SpinEdit_6010_3,
                         ui.SpinEdit_6010_4, ui.SpinEdit_6010_5, ui.SpinEdit_6010_6,
                         ui.SpinEdit_6010_7, ui.SpinEdit_6010_8, ui.SpinEdit_6010_9}) {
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
    ApplyLanguage(ui, 0);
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
    // filled by integration
}

void TForm1::FormClose() {
    // filled by integration
}

void TForm1::Btn_OpenClick() {
    // filled by integration
}

void TForm1::Btn_ReadClick() {
    // filled by integration
}

void TForm1::Btn_Save1Click() {
    // filled by integration
}

// Changing a level has no immediate effect: Write All puts the levels in order and sends them.
void TForm1::SpinESpinEdit_6011_49Change() {}

void TForm1::SpinESpinEdit_6011_40Change() {}

void TForm1::SpinEdit_6010_1Change() {}

void TForm1::UartSet1Click() {
    // filled by integration
}

void TForm1::EnglishChinese1Click() {
    // filled by integration
}

void TForm1::ReadFille1Click() {
    // filled by integration
}

void TForm1::Savetofile1Click() {
    // filled by integration
}

void TForm1::Timer1Timer() {
    // filled by integration
}
