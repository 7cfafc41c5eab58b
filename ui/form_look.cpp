#include "ui/form_look.h"

#include "platform/widgets/font_hinting.h"
#include "platform/widgets/read_only_field.h"
#include "settings/fields.h"
#include "ui/codecs.h"
#include "ui/language.h"
#include "ui/settings_guide.h"
#include "ui/toolbar_icons.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace {

const QColor kLightGrey(240, 240, 240);

// The texts added to the form stay in the window's translation context.
struct FormTexts {
    Q_DECLARE_TR_FUNCTIONS(TForm1)
};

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

void SetUpButtons(const QFont& base, Ui::TForm1& form) {
    form.Btn_Open->setIcon(ui::OpenPortIcon());
    form.Btn_Read->setIcon(ui::ReadAllIcon());
    form.Btn_Save->setIcon(ui::WriteAllIcon());
    for (QToolButton* b : {form.Btn_Open, form.Btn_Read, form.Btn_Save}) {
        b->setFont(PixelFont(base, 19, false));
        b->setIconSize(QSize(32, 32));
    }
    // Each button as wide as its longer caption, so switching the language moves nothing.
    for (QToolButton* b : {form.Btn_Open, form.Btn_Read, form.Btn_Save}) {
        QStringList captions;
        for (const ui::Caption& caption : ui::CaptionTable()) {
            if (b->objectName() == QLatin1StringView(caption.widget)) {
                captions << QString::fromUtf8(caption.english)
                         << QString::fromUtf8(caption.chinese);
            }
        }
        b->setFixedWidth(std::max(b->minimumWidth(), ui::WidthForCaptions(*b, captions)));
    }
    form.ToolBar1->setBackgroundRole(QPalette::Midlight);
}

void SetUpFields(QMainWindow& window, Ui::TForm1& form) {
    const QColor menu = window.palette().color(QPalette::Window);
    const QColor buttonFace = window.palette().color(QPalette::Button);
    for (QWidget* f : {form.info_hardware, form.info_software, form.info_model, form.info_sn}) {
        SetBase(f, menu);
    }
    for (QWidget* f : {form.info_vol, form.info_cur, form.info_overvol, form.info_lowvol,
                       form.info_restorevol, form.motor_type_d18}) {
        SetBase(f, kLightGrey);
    }
    for (QWidget* f : {form.motor_pairs_d19, form.motor_rr_d22_d23, form.motor_speed_sensor_d20,
                       form.motor_temp_d21}) {
        SetBase(f, buttonFace);
    }
    // Fields Write All sends but the user does not change (the ramp curves) look shown-only.
    for (const settings::FieldValue& value : ui::WrittenValues()) {
        if (!value.field->editable) {
            SetBase(ui::FieldWidget(window, value), kLightGrey);
        }
    }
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

void ui::SetWindowFont(QMainWindow& window) {
    window.setFont(WindowFont(window.font()));
    window.setAttribute(Qt::WA_WindowPropagation); // menus and dialogs owned here use the same font
}

void ui::SetUpLook(QMainWindow& window, Ui::TForm1& form) {
    const QFont base = window.font();
    window.setWindowIcon(WindowIcon());
    SetUpButtons(base, form);
    // Group captions are bold, their contents are not. The contents' font first: then the bold one
    // passes them by instead of laying every field out twice.
    for (QGroupBox* g : window.findChildren<QGroupBox*>()) {
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->setFont(PixelFont(base, 16, false));
        }
        g->setFont(PixelFont(base, 16, true));
    }
    for (QLabel* row : {form.Label111, form.Label112, form.Label113, form.Label3, form.Label5,
                        form.Label6, form.Label7, form.Label8, form.Label9}) {
        row->setFont(PixelFont(base, 19, true));
    }
    SetUpFields(window, form);
}

void ui::SetUpAccessibility(QMainWindow& window, Ui::TForm1& form) {
    const auto child = [&window](std::string_view name) {
        return window.findChild<QWidget*>(QLatin1StringView(name.data(), qsizetype(name.size())));
    };
    for (const settings::TextField& text : settings::TextFields) {
        qobject_cast<QLabel*>(child(text.label))->setBuddy(child(text.widget));
    }
    // A field with a caption of its own is named by it; the others are named in RetranslateForm.
    for (const settings::FieldValue& value : settings::EveryFieldValue()) {
        if (settings::FieldValueNumber(value) == 0) {
            qobject_cast<QLabel*>(child(value.field->label))->setBuddy(FieldWidget(window, value));
        }
    }
    platform::PresentReadOnlyFields(window);
    form.Label2->setBuddy(form.Shape1);
    form.Label4->setBuddy(form.Shape2);
    form.Label16->setBuddy(form.Shape3);
}

void ui::RetranslateForm(QMainWindow& window, Ui::TForm1& form) {
    // Alt+H opens it, as Alt+S opens System.
    form.Help1->setTitle(FormTexts::tr("&Help"));
    form.OpenPort1->setText(FormTexts::tr("Open Port"));
    form.ClosePort1->setText(FormTexts::tr("Close Port"));
    form.ReadAll1->setText(FormTexts::tr("Read All"));
    form.WriteAll1->setText(FormTexts::tr("Write All"));
    form.CompareWithFile1->setText(FormTexts::tr("Compare with file..."));
    form.Backups1->setText(FormTexts::tr("Backups..."));
    form.ExportSheet1->setText(FormTexts::tr("Export settings sheet..."));
    form.ApplyProfile1->setText(FormTexts::tr("Apply profile..."));
    form.SaveAsProfile1->setText(FormTexts::tr("Save as profile..."));
    form.VerifyAfterWrite1->setText(FormTexts::tr("Verify after Write All"));
    form.Quit1->setText(FormTexts::tr("Quit"));
    form.SettingsGuide1->setText(FormTexts::tr("Settings guide"));
    form.OpenBackupFolder1->setText(FormTexts::tr("Open backup folder"));
    form.About1->setText(FormTexts::tr("About eBikeSet"));
    // Every field is named by its caption, and where it shares it (levels, ramp curves) by its
    // row too, as it stands in the grid; a name of its own, since a list would be named by its
    // current text.
    for (const settings::FieldValue& value : settings::EveryFieldValue()) {
        FieldWidget(window, value)->setAccessibleName(FieldAccessibleName(value));
    }
    for (const settings::TextField& text : settings::TextFields) {
        window
            .findChild<QWidget*>(
                QLatin1StringView(text.widget.data(), qsizetype(text.widget.size())))
            ->setAccessibleName(CaptionText(text.caption));
    }
    ApplyGuideHints(window);
}

// The scroll area is made last, as it lays out what it takes at once: made with the form, it laid
// the columns out before their fonts and texts were final, and the window did so again when shown.
void ui::ScrollColumns(Ui::TForm1& form) {
    auto* scroll = new QScrollArea(form.centralWidget);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    delete form.layoutCentral->replaceWidget(form.ScrollContents1, scroll);
    scroll->setWidget(form.ScrollContents1);
}
