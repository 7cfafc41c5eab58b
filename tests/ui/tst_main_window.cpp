#include "platform/widgets/prompts.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wheel.h"
#include "tests/support/window_probe.h"
#include "ui/form_look.h"
#include "ui/language.h"
#include "ui/main_window.h"

#include "platform/widgets/elided_label.h"
#include "settings/fields.h"
#include "settings/settings_image.h"
#include "ui/file_proposals.h"
#include "ui/settings_guide.h"
#include "ui/toolbar_icons.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <memory>

using namespace ui;
using platform::ElidedLabel;

using testsupport::Find;

// Takes the place of the desktop's file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QUrl url;
  public slots:
    void open(const QUrl& u) { url = u; }
};

// Start state of the window and the language switch.
class TestMainWindow : public QObject {
    Q_OBJECT

    AppState m_state;
    ScriptedPrompts m_prompts;
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;

    QString caption(const QString& name) {
        QObject* o = m_form->findChild<QObject*>(name);
        if (o == nullptr) {
            return QStringLiteral("<missing %1>").arg(name);
        }
        for (const char* prop : {"text", "title"}) {
            const QVariant v = o->property(prop);
            if (v.isValid()) {
                return v.toString().remove(QLatin1Char('&')); // as shown: an access key is no text
            }
        }
        return QStringLiteral("<no caption>");
    }

    static void addCaption(const char* name, const char* english, const char* chinese) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(english)
                            << QString::fromUtf8(chinese);
    }

  private slots:
    void init() {
        m_prompts.calls.clear();
        m_form = std::make_unique<TForm1>(m_state, m_prompts, m_dir.path());
    }
    void cleanup() { m_form.reset(); }

    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        addCaption("Btn_Open", "Open Port", "打开串口");
        addCaption("Btn_Read", "Read All", "读");
        addCaption("Btn_Save", "Write All", "写");
        addCaption("Label96", "Hardware version", "硬件版本");
        addCaption("Label97", "Software version", "软件版本");
        addCaption("Label98", "Model", "型号");
        addCaption("Label122", "Voltage(v)", "电压(v)");
        addCaption("Label123", "Max Current(a)", "电流(a)");
        addCaption("Label126", "Over Cut Voltage(v)", "过压保护(v)");
        addCaption("Label127", "Low Cut Voltage(mv)", "欠压保护(mv)");
        addCaption("Label128", "Restore Voltage(mv)", "欠压恢复(mv)");
        addCaption("Label134", "Motor Type", "电机类型");
        addCaption("Label135", "Pairs", "极对数");
        addCaption("Label136", "Reduction Ratio", "减速比");
        addCaption("Label1", "Speed Sensor", "速度传感器");
        addCaption("Label137", "Temp Sensor", "温度传感器");
        addCaption("Label100", "Speed limit(km/h)", "限速(km/h)");
        addCaption("Label101", "Wheel diameter(inch)", "轮径(inch)");
        addCaption("Label103", "Circumference(mm)", "轮周长(mm)");
        addCaption("nospeedlimt", "No Speed limit", "取消限速");
        addCaption("Label106", "Acceleration(1-8)", "加速度(1-8)");
        addCaption("Label117", "Motor Ramp Curve(1-500)", "电机加速曲线(1-500)");
        addCaption("Label120", "Startup Angle(60-180 Degree)", "启动角度(60-180 Degree)");
        addCaption("Label110", "Speed Limit(%)", "速度分档(%)");
        addCaption("Label115", "Current Limit(%)", "功率分档(%)");
        // Untouched by the switch: the same text in both languages.
        addCaption("Label99", "S/N", "S/N");
        addCaption("Label2", "Link", "Link");
        addCaption("Label4", "Controller on-line", "Controller on-line");
        addCaption("Label16", "Read/Write", "Read/Write");
        addCaption("Label111", "1", "1");
        addCaption("Label3", "4", "4");
        addCaption("Label9", "9", "9");
        addCaption("Label124", "3", "3");
        addCaption("GroupBox5", "Controller Info", "Controller Info");
        addCaption("GroupBox9", "System Info", "System Info");
        addCaption("GroupBox1", "Debugger Status", "Debugger Status");
        addCaption("GroupBox6", "Basic Settings (Modify Enable)", "Basic Settings (Modify Enable)");
        addCaption("GroupBox8", "Advance Settings (Modify Enable)",
                   "Advance Settings (Modify Enable)");
        addCaption("GroupBox7", "Advance", "Advance");
        addCaption("System1", "System", "System");
        addCaption("UartSet1", "Uart Port Set", "Uart Port Set");
        addCaption("EnglishChinese1", "English-Chinese", "English-Chinese");
        addCaption("ReadFille1", "Read from Fille", "Read from Fille");
        addCaption("Savetofile1", "Save to file", "Save to file");
    }
    // Creation shows English; any non-zero flag gives Chinese; switching back restores all.
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(caption(name), english);
        ApplyLanguage(*m_form, 1);
        QCOMPARE(caption(name), chinese);
        ApplyLanguage(*m_form, 0);
        QCOMPARE(caption(name), english);
        ApplyLanguage(*m_form, 2);
        QCOMPARE(caption(name), chinese);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Veltrona  for eBike V1.6"));
    }

    // The menu items this program added follow the language switch.
    void addedMenuItemsFollowTheLanguage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("Backups") << "Backups1"
                                 << "Backups..." << QString::fromUtf8("备份列表...");
        QTest::newRow("sheet") << "ExportSheet1"
                               << "Export settings sheet..." << QString::fromUtf8("导出设置单...");
        QTest::newRow("apply profile")
            << "ApplyProfile1"
            << "Apply profile..." << QString::fromUtf8("应用配置文件...");
        QTest::newRow("save as profile")
            << "SaveAsProfile1"
            << "Save as profile..." << QString::fromUtf8("另存为配置文件...");
    }
    void addedMenuItemsFollowTheLanguage() {
        QFETCH(QString, name);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QAction* item = Find<QAction>(m_form, qPrintable(name));
        QCOMPARE(item->text(), english);
        QAction* languageSwitch = Find<QAction>(m_form, "EnglishChinese1");
        languageSwitch->trigger();
        const auto switchBack = qScopeGuard([languageSwitch] { languageSwitch->trigger(); });
        QCOMPARE(item->text(), chinese);
    }

    // Each menu opens by its access key in both languages.
    void menusOpenByAccessKey_data() {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("English") << false;
        QTest::newRow("Chinese") << true;
    }
    void menusOpenByAccessKey() {
        QFETCH(bool, chinese);
        if (chinese) {
            Find<QAction>(m_form, "EnglishChinese1")->trigger();
        }
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        for (const auto& [key, name] :
             {std::pair{Qt::Key_S, "System1"}, std::pair{Qt::Key_H, "Help1"}}) {
            QMenu* menu = Find<QMenu>(m_form, name);
            QTest::keyClick(m_form.get(), key, Qt::AltModifier);
            QTRY_VERIFY(menu->isVisible());
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        if (chinese) {
            Find<QAction>(m_form, "EnglishChinese1")->trigger();
        }
    }

    void languageLeavesStateAlone() {
        Find<QToolButton>(m_form, "Btn_Open")->setEnabled(false);
        Find<TSpinEdit>(m_form, "speedlimit")->setValue(25);
        Find<TShape>(m_form, "Shape1")->setBrushColor(Qt::green);
        ApplyLanguage(*m_form, 1);
        QVERIFY(!Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
        QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
        QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->Value(), 25);
        QCOMPARE(Find<TShape>(m_form, "Shape1")->brushColor(), QColor(Qt::green));
    }

    // The tool-bar buttons fit their captions in both languages and keep their widths when the
    // language switches, so nothing beside them moves; also where the desktop hints text fully,
    // which changes the widths of captions.
    void toolButtonsKeepTheirWidths_data() {
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<QFont::HintingPreference>("hinting");
        for (const auto& [language, style] :
             {std::pair("English", "0"), std::pair("Chinese", "1")}) {
            for (const auto& [name, hinting] :
                 {std::pair("desktop's hinting", QFont::PreferDefaultHinting),
                  std::pair("full hinting", QFont::PreferFullHinting)}) {
                QTest::addRow("%s, %s", language, name) << QByteArray(style) << hinting;
            }
        }
    }
    void toolButtonsKeepTheirWidths() {
        QFETCH(QByteArray, style);
        QFETCH(QFont::HintingPreference, hinting);
        const QFont before = QApplication::font();
        const QString languageFile = LanguageFilePath(m_dir.path());
        const auto restore = qScopeGuard([&before, &languageFile] {
            QApplication::setFont(before);
            QFile::remove(languageFile);
        });
        QFont hinted = before;
        hinted.setHintingPreference(hinting);
        QApplication::setFont(hinted);
        QFile file(languageFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[language]\nstyle=" + style + "\n");
        file.close();
        m_form = std::make_unique<TForm1>(m_state, m_prompts, m_dir.path());
        if (hinting != QFont::PreferDefaultHinting) {
            QCOMPARE(m_form->font().hintingPreference(), hinting);
        }
        const std::array<const char*, 3> names{"Btn_Open", "Btn_Read", "Btn_Save"};
        QList<int> widths;
        QStringList first;
        for (const char* name : names) {
            auto* button = Find<QToolButton>(m_form, name);
            QVERIFY2(button->sizeHint().width() <= button->width(), name);
            widths << button->width();
            first << button->text();
        }
        QAction* languageSwitch = Find<QAction>(m_form, "EnglishChinese1");
        languageSwitch->trigger();
        // The choice is stored for the next start, which the other tests share.
        const auto switchBack = qScopeGuard([languageSwitch] { languageSwitch->trigger(); });
        for (int i = 0; i < int(names.size()); ++i) {
            auto* button = Find<QToolButton>(m_form, names[std::size_t(i)]);
            QVERIFY(button->text() != first[i]);
            QCOMPARE(button->width(), widths[i]);
            QVERIFY2(button->sizeHint().width() <= button->width(), names[std::size_t(i)]);
        }
    }

    // A button is made wide enough for captions it does not show yet, narrower or wider, in
    // either script and however the desktop hints text.
    void widthForCaptions_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QFont::HintingPreference>("hinting");
        const QStringList captions{QStringLiteral("Read All"),
                                   QString::fromUtf8("打开串口打开串口"),
                                   QStringLiteral("Www Mmm Www"), QStringLiteral("i")};
        for (const auto& [name, hinting] :
             {std::pair("desktop's hinting", QFont::PreferDefaultHinting),
              std::pair("no hinting", QFont::PreferNoHinting),
              std::pair("vertical hinting", QFont::PreferVerticalHinting),
              std::pair("full hinting", QFont::PreferFullHinting)}) {
            QTest::addRow("narrow shown, %s", name) << QStringLiteral("i") << captions << hinting;
            QTest::addRow("Chinese shown, %s", name)
                << QString::fromUtf8("写") << captions << hinting;
            QTest::addRow("widest shown, %s", name)
                << QStringLiteral("Wwwwwwwwwwwwwwwwww") << captions << hinting;
        }
    }
    void widthForCaptions() {
        QFETCH(QString, shown);
        QFETCH(QStringList, captions);
        QFETCH(QFont::HintingPreference, hinting);
        QToolButton button;
        QFont font = button.font();
        font.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
        font.setPixelSize(19);
        font.setHintingPreference(hinting);
        button.setFont(font);
        button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button.setIcon(m_form->windowIcon());
        button.setIconSize(QSize(32, 32));
        button.setText(shown);
        const int width = WidthForCaptions(button, captions);
        int widest = button.sizeHint().width();
        for (const QString& caption : captions) {
            button.setText(caption);
            widest = std::max(widest, button.sizeHint().width());
        }
        // Enough for each, and no more than a pixel of rounding beyond the widest.
        QVERIFY2(width >= widest, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(widest)));
        QVERIFY2(width <= widest + 1, qPrintable(QStringLiteral("%1 > %2").arg(width).arg(widest)));
    }

    // The program's font is the window's, so the columns (made before they have a parent) are laid
    // out once in it; hints keep the desktop's font.
    void windowFont() {
        const QFont before = QApplication::font();
        const QFont hints = QApplication::font("QTipLabel");
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            QApplication::setFont(hints, "QTipLabel");
        });
        UseWindowFont();
        QVERIFY(QApplication::font() != before);
        QCOMPARE(QApplication::font(), m_form->font());
        QCOMPARE(QApplication::font("QTipLabel"), hints);
    }

    // The tool-bar and window pictures are drawn when first asked for, at the size asked, and
    // greyed when disabled.
    void pictures_data() {
        QTest::addColumn<int>("side");
        for (int side : {16, 32, 48, 100}) {
            QTest::addRow("%d", side) << side;
        }
    }
    void pictures() {
        QFETCH(int, side);
        const QIcon window = m_form->windowIcon();
        QCOMPARE(window.pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 WindowIconImage(side));
        QCOMPARE(window.availableSizes(),
                 QList<QSize>({{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
        for (const char* name : {"Btn_Open", "Btn_Read", "Btn_Save"}) {
            const QIcon icon = Find<QToolButton>(m_form, name)->icon();
            const QImage normal = icon.pixmap(side).toImage();
            const QImage disabled = icon.pixmap(side, QIcon::Disabled).toImage();
            QCOMPARE(normal.size(), QSize(side, side));
            QCOMPARE(icon.pixmap(QSize(side, 2 * side)).size(), QSize(side, side));
            QCOMPARE(disabled.size(), normal.size());
            QVERIFY2(disabled != normal, name);
            QCOMPARE(icon.pixmap(side, QIcon::Active).toImage(), normal);
        }
    }

    void messageTexts_data() {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        const auto row = [](const char* tag, Message m, const char* en, const char* zh) {
            QTest::newRow(tag) << int(m) << QString::fromUtf8(en) << QString::fromUtf8(zh);
        };
        row("warning title", Message::WarningTitle, "Warring", "警告");
        row("notice title", Message::NoticeTitle, "Notice", "提示");
        row("open port", Message::OpenPortError, " Open port error", " 串口打开错误");
        row("read first", Message::ReadAllFirst, "Read all frist", "请先读所有设置");
        row("confirm", Message::WriteConfirmQuestion,
            "Will write set to controller\r\n are you sure?", "将开始写控制器设置\r\n确定吗?");
        row("read done", Message::ReadFinishedPrefix,
            "Read finished and all settings was saved into temp file\r\n",
            "读设置成功，设置参数已保存到临时文件中\r\n");
    }
    void messageTexts() {
        QFETCH(int, message);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(MessageText(Message(message), 0), english);
        QCOMPARE(MessageText(Message(message), 1), chinese);
        QCOMPARE(MessageText(Message(message), -3), chinese);
    }

    void spinEdits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("hint");
        const auto row = [](const QString& name, int min, int max, int value, bool ro,
                            const char* hint) {
            QTest::newRow(qPrintable(name))
                << name << min << max << value << ro << QString::fromUtf8(hint);
        };
        row("speedlimit", 0, 199, 0, false, "It will show 199 if choice NO SPEED LIMIT option");
        // No hint of its own: the settings guide's.
        row("rimzise_mm", 1881, 2510, 1881, false,
            "Rolling circumference of the wheel (mm): the range of the chosen wheel size");
        row("startupangle", 60, 180, 60, false,
            "Motor will start the power after  a certain crank rotation angle");
        for (int i = 0; i < 9; ++i) {
            row(QStringLiteral("SpinESpinEdit_6011_%1").arg(49 + i), 1, 100, 1, false,
                "Adjust the  power assisted speed of different levels");
            row(QStringLiteral("SpinESpinEdit_6011_%1").arg(40 + i), 1, 100, 1, false,
                "Adjust the current limit of different levels");
            row(QStringLiteral("SpinEdit_6010_%1").arg(1 + i), 1, 8, 1, false,
                "Assist power loading time ; The greater the acceleration , the shorter the "
                "time ");
        }
        for (const char* ramp :
             {"SpinEdit_6010_14_15", "SpinEdit_6010_18_19", "SpinEdit_6010_26_27"}) {
            row(QString::fromLatin1(ramp), 1, 500, 1, true, "Motor output power / human power");
        }
    }
    void spinEdits() {
        QFETCH(QString, name);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, value);
        QFETCH(bool, readOnly);
        QFETCH(QString, hint);
        auto* spin = m_form->findChild<TSpinEdit*>(name);
        QVERIFY(spin != nullptr);
        QCOMPARE(spin->MinValue(), min);
        QCOMPARE(spin->MaxValue(), max);
        QCOMPARE(spin->Value(), value);
        QCOMPARE(spin->text(), QString::number(value));
        QCOMPARE(spin->isReadOnly(), readOnly);
        QCOMPARE(spin->toolTip(), hint);
    }

    void startState() {
        QVERIFY(Find<QToolButton>(m_form, "Btn_Open")->isEnabled());
        QVERIFY(!Find<QToolButton>(m_form, "Btn_Read")->isEnabled());
        QVERIFY(!Find<QToolButton>(m_form, "Btn_Save")->isEnabled());
        for (TShape* s : {Find<TShape>(m_form, "Shape1"), Find<TShape>(m_form, "Shape2"),
                          Find<TShape>(m_form, "Shape3")}) {
            QCOMPARE(s->brushColor(), QColor(192, 192, 192));
            QCOMPARE(s->size(), QSize(25, 25));
        }
        for (QLineEdit* e :
             m_form->findChildren<QLineEdit*>(QRegularExpression("^(info_|motor_)"))) {
            QVERIFY2(e->isReadOnly() && e->text().isEmpty(), qPrintable(e->objectName()));
        }
        QCOMPARE(m_form->findChildren<QLineEdit*>(QRegularExpression("^(info_|motor_)")).size(),
                 14);
        QCOMPARE(Find<QLineEdit>(m_form, "info_vol")->palette().color(QPalette::Base),
                 QColor(240, 240, 240));
        QCOMPARE(Find<TSpinEdit>(m_form, "SpinEdit_6010_18_19")->palette().color(QPalette::Base),
                 QColor(240, 240, 240));
        QVERIFY(!Find<QCheckBox>(m_form, "nospeedlimt")->isChecked());

        QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->count(), 26);
        QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->currentIndex(), 15);
        QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->currentText(), QStringLiteral("26"));
        QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->itemText(17), QStringLiteral("27.5"));
        QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->itemText(25), QStringLiteral("700"));
        QVERIFY(Find<TComboBox>(m_form, "rimzise_inch")->isEditable());

        QVERIFY(WindowProbe::supervisionTimer(*m_form).isActive());
        QCOMPARE(WindowProbe::supervisionTimer(*m_form).interval(), 250);
        QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive());
        QCOMPARE(WindowProbe::wheelTimer(*m_form).interval(), 50);
        QCOMPARE(m_form->findChild<QTimer*>(QStringLiteral("Timer2")),
                 &WindowProbe::wheelTimer(*m_form));

        QCOMPARE(m_form->size(),
                 QSize(922, 800).boundedTo(m_form->screen()->availableGeometry().size()));
        QCOMPARE(Find<QGroupBox>(m_form, "GroupBox5")->width(), 401);
        QCOMPARE(Find<QGroupBox>(m_form, "GroupBox8")->width(), 481);

        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(!Find<QGroupBox>(m_form, "GroupBox7")->isVisible());
        QVERIFY(Find<QGroupBox>(m_form, "GroupBox8")->isVisible());
        // The two columns stand side by side without overlapping.
        QVERIFY(Find<QGroupBox>(m_form, "GroupBox5")->geometry().right() <
                Find<QGroupBox>(m_form, "GroupBox6")->geometry().left());
        QVERIFY(Find<QGroupBox>(m_form, "GroupBox5")->geometry().bottom() <
                Find<QGroupBox>(m_form, "GroupBox9")->geometry().top());
        QVERIFY(Find<QGroupBox>(m_form, "GroupBox9")->geometry().bottom() <
                Find<QGroupBox>(m_form, "GroupBox1")->geometry().top());
        QVERIFY(Find<QGroupBox>(m_form, "GroupBox6")->geometry().bottom() <
                Find<QGroupBox>(m_form, "GroupBox8")->geometry().top());
        QVERIFY(Find<QGroupBox>(m_form, "GroupBox1")->geometry().bottom() <
                Find<QWidget>(m_form, "centralWidget")->height());
    }

    // Row N of every level column holds level N, the acceleration column included (whose
    // rows 3, 4 and 5 would hold levels 4, 5 and 3 as first laid out).
    void levelRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("acceleration");
        // Row N shows level N in every column.
        for (int r = 1; r <= 9; ++r) {
            QTest::newRow(qPrintable(QString::number(r)))
                << r << QStringLiteral("SpinESpinEdit_6011_%1").arg(48 + r)
                << QStringLiteral("SpinESpinEdit_6011_%1").arg(39 + r)
                << QStringLiteral("SpinEdit_6010_%1").arg(r);
        }
    }
    void levelRows() {
        QFETCH(int, row);
        QFETCH(QString, speed);
        QFETCH(QString, current);
        QFETCH(QString, acceleration);
        QGridLayout* grid = Find<QGridLayout>(m_form, "layoutAdvanceSettings");
        const auto at = [&](int col) {
            QLayoutItem* item = grid->itemAtPosition(row, col);
            return item && item->widget() ? item->widget() : nullptr;
        };
        QCOMPARE(at(0)->property("text").toString(), QString::number(row));
        QCOMPARE(at(1)->objectName(), speed);
        QCOMPARE(at(2)->objectName(), current);
        QCOMPARE(at(3)->objectName(), acceleration);
        QCOMPARE(at(1)->accessibleName(), QStringLiteral("Speed Limit(%), level %1").arg(row));
        QCOMPARE(at(2)->accessibleName(), QStringLiteral("Current Limit(%), level %1").arg(row));
        QCOMPARE(at(3)->accessibleName(), QStringLiteral("Acceleration(1-8), level %1").arg(row));
    }

    // Each field row finds exactly one widget of the kind that shows it, and its label, in
    // English, reads the row's caption.
    void fieldRowsFindTheirWidgets() {
        ApplyLanguage(*m_form, 0);
        const auto one = [&](std::string_view name, const QMetaObject& type) {
            const QString id = QString::fromLatin1(name.data(), qsizetype(name.size()));
            const QList<QWidget*> found = m_form->findChildren<QWidget*>(id);
            QVERIFY2(found.size() == 1, qPrintable(id));
            QVERIFY2(type.cast(found.front()) != nullptr,
                     qPrintable(id + QStringLiteral(" is no ") + type.className()));
        };
        const auto caption = [&](std::string_view label, std::string_view text) {
            const QString id = QString::fromLatin1(label.data(), qsizetype(label.size()));
            QCOMPARE(Find<QLabel>(m_form, qPrintable(id))->text(),
                     QString::fromUtf8(text.data(), qsizetype(text.size())));
        };
        for (const settings::TextField& text : settings::TextFields) {
            one(text.widget, QLineEdit::staticMetaObject);
            caption(text.label, text.caption);
        }
        for (const settings::Field& field : settings::NumericFields) {
            const QMetaObject& type =
                field.format == settings::Format::WheelSize ? TComboBox::staticMetaObject
                : settings::SentFromWindow(field)           ? TSpinEdit::staticMetaObject
                                                            : QLineEdit::staticMetaObject;
            for (std::size_t i = 0; i < field.count; ++i) {
                one(field.widgets[i], type);
            }
            caption(field.label, field.caption);
        }
    }

    void labelsAreBuddies() {
        QCOMPARE(Find<QLabel>(m_form, "Label96")->buddy(),
                 Find<QLineEdit>(m_form, "info_hardware"));
        QCOMPARE(Find<QLabel>(m_form, "Label99")->buddy(), Find<QLineEdit>(m_form, "info_sn"));
        QCOMPARE(Find<QLabel>(m_form, "Label1")->buddy(),
                 Find<QLineEdit>(m_form, "motor_speed_sensor_d20"));
        QCOMPARE(Find<QLabel>(m_form, "Label101")->buddy(),
                 Find<TComboBox>(m_form, "rimzise_inch"));
        QCOMPARE(Find<QLabel>(m_form, "Label103")->buddy(), Find<TSpinEdit>(m_form, "rimzise_mm"));
        QCOMPARE(Find<QLabel>(m_form, "Label120")->buddy(),
                 Find<TSpinEdit>(m_form, "startupangle"));
        QCOMPARE(Find<QLabel>(m_form, "Label16")->buddy(), Find<TShape>(m_form, "Shape3"));
    }

    void levelChangeTouchesNothingElse() {
        Find<TSpinEdit>(m_form, "SpinEdit_6010_4")->setValue(7);
        Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_49")->setValue(55);
        QCOMPARE(Find<TSpinEdit>(m_form, "SpinEdit_6010_3")->Value(), 1);
        QCOMPARE(Find<TSpinEdit>(m_form, "SpinESpinEdit_6011_50")->Value(), 1);
        QCOMPARE(Find<TSpinEdit>(m_form, "rimzise_mm")->Value(), 1881);
        QVERIFY(m_prompts.calls.isEmpty());
    }

    void placement_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("large screen: centred")
            << QRect(0, 0, 1920, 1040) << QRect(499, 120, 922, 800);
        QTest::newRow("1366x768 under a top panel")
            << QRect(0, 28, 1366, 740) << QRect(222, 28, 922, 740);
        QTest::newRow("1280x720") << QRect(0, 0, 1280, 720) << QRect(179, 0, 922, 720);
        QTest::newRow("second screen left of the first")
            << QRect(-1024, 0, 1024, 600) << QRect(-972, 0, 922, 600);
    }
    // Never larger than the screen, never partly off it.
    void placement() {
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceWindow(QSize(922, 800), available), placed);
    }

    void smallWindowsScroll_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1366x768") << QSize(1366, 740);
        QTest::newRow("smallest") << QSize(480, 320);
    }
    // Whatever the window's size, the groups never overlap and each can be scrolled into view.
    void smallWindowsScroll() {
        QFETCH(QSize, size);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(m_form->size(), size); // no layout holds the window larger
        QCOMPARE(m_form->minimumSize(), QSize(480, 320));
        const QList<QWidget*> groups{
            Find<QGroupBox>(m_form, "GroupBox5"), Find<QGroupBox>(m_form, "GroupBox9"),
            Find<QGroupBox>(m_form, "GroupBox1"), Find<QGroupBox>(m_form, "GroupBox6"),
            Find<QGroupBox>(m_form, "GroupBox8")};
        for (qsizetype i = 0; i < groups.size(); ++i) {
            for (qsizetype j = i + 1; j < groups.size(); ++j) {
                QVERIFY2(!groups[i]->geometry().intersects(groups[j]->geometry()),
                         qPrintable(groups[i]->objectName() + " " + groups[j]->objectName()));
            }
        }
        QWidget* viewport = Find<QScrollArea>(m_form, "ScrollBox1")->viewport();
        for (QWidget* group : groups) {
            Find<QScrollArea>(m_form, "ScrollBox1")->ensureWidgetVisible(group, 0, 0);
            QCoreApplication::processEvents();
            const QRect shown(group->mapTo(viewport, QPoint()), group->size());
            const QRect wanted = shown.intersected(viewport->rect());
            // Fully in view, or filling the view where the group is larger than it.
            QVERIFY2(wanted == shown || wanted.size() == viewport->size() ||
                         wanted.width() == viewport->width() ||
                         wanted.height() == viewport->height(),
                     qPrintable(group->objectName()));
        }
    }

    void wheelStepsOnlyFocusedFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("touchpad");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("stepped"); // the value after one notch down with the focus
        for (const auto& [name, stepped] :
             {std::pair{"SpinESpinEdit_6011_53", 61}, std::pair{"rimzise_inch", 16}}) {
            for (const bool touchpad : {false, true}) {
                for (const bool focused : {false, true}) {
                    QTest::addRow("%s, %s, %s", name, touchpad ? "touchpad" : "mouse wheel",
                                  focused ? "focused" : "not focused")
                        << QString::fromLatin1(name) << touchpad << focused << stepped;
                }
            }
        }
    }
    // Scrolling the page past a field never edits it: the wheel steps a field (a spin edit, the
    // wheel-size list) only when the user gave it the focus, and never gives it the focus.
    void wheelStepsOnlyFocusedFields() {
        QFETCH(QString, name);
        QFETCH(bool, touchpad);
        QFETCH(bool, focused);
        QFETCH(int, stepped);
        m_form->show();
        m_form->resize(1280, 720);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* field = m_form->findChild<QWidget*>(name);
        QVERIFY(field != nullptr);
        auto* spin = qobject_cast<TSpinEdit*>(field);
        const auto value = [&] {
            return spin != nullptr ? spin->Value()
                                   : Find<TComboBox>(m_form, "rimzise_inch")->currentIndex();
        };
        if (spin != nullptr) {
            spin->setValue(62);
        }
        const int before = value();
        (focused ? field : Find<TSpinEdit>(m_form, "startupangle"))->setFocus(Qt::TabFocusReason);
        Find<QScrollArea>(m_form, "ScrollBox1")->ensureWidgetVisible(field);
        QCoreApplication::processEvents();
        QScrollBar* bar = Find<QScrollArea>(m_form, "ScrollBox1")->verticalScrollBar();
        const int scrolled = bar->value();
        QVERIFY(scrolled < bar->maximum()); // there is room to scroll down

        testsupport::TurnWheel(m_form.get(), field->mapTo(m_form.get(), field->rect().center()),
                               touchpad, -1);
        QCOMPARE(field->hasFocus(), focused);
        QCOMPARE(value(), focused ? stepped : before);
        if (focused) {
            QCOMPARE(bar->value(), scrolled);
        } else {
            QVERIFY2(bar->value() > scrolled, "the page did not scroll");
        }
    }

    void keyboard_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Read from file") << "ReadFille1" << QKeySequence("Ctrl+O");
        QTest::newRow("Save to file") << "Savetofile1" << QKeySequence("Ctrl+S");
        QTest::newRow("Quit") << "Quit1" << QKeySequence("Ctrl+Q");
        QTest::newRow("Read All") << "ReadAll1" << QKeySequence("F5");
        QTest::newRow("Settings guide") << "SettingsGuide1" << QKeySequence("F1");
    }
    // Shortcuts are shown in the menu: they belong to its items.
    void keyboard() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        auto* item = m_form->findChild<QAction*>(action);
        QVERIFY(item != nullptr);
        QCOMPARE(item->shortcut(), keys);
        QVERIFY(!item->associatedObjects().isEmpty());
    }

    // The tool bar's commands: reachable with Tab, and from the menu, whose items follow the
    // buttons' state; F5 runs Read All.
    void commandsWithoutMouse() {
        for (QToolButton* b :
             {Find<QToolButton>(m_form, "Btn_Open"), Find<QToolButton>(m_form, "Btn_Read"),
              Find<QToolButton>(m_form, "Btn_Save")}) {
            QVERIFY(b->focusPolicy() & Qt::TabFocus);
        }
        QVERIFY(!Find<QAction>(m_form, "ReadAll1")->isEnabled());
        Find<QToolButton>(m_form, "Btn_Read")->setEnabled(true);
        QVERIFY(Find<QAction>(m_form, "ReadAll1")->isEnabled());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        QTest::keyClick(m_form.get(), Qt::Key_F5);
        QCOMPARE(m_prompts.calls.size(), 1); // Read All ran: nothing is linked
        QCOMPARE(m_prompts.calls.first().text,
                 QStringLiteral("Debugger disconnect or controller is off-line"));
    }

    // Save to file's proposal: the controller's texts as they are safe in a file name.
    void proposedFileName_data() {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QByteArray("VT-500M") << QByteArray("VT5M2024110701")
                               << "VT-500M_VT5M2024110701_20261215.can";
        QTest::newRow("blanks, slashes, colons")
            << QByteArray("VT 500/M") << QByteArray("SN:01\\02")
            << "VT_500_M_SN_01_02_20261215.can";
        QTest::newRow("Latin-1 and control bytes")
            << QByteArray("Mot\xe9ur\x1b") << QByteArray("a.b_c-d")
            << "Mot_ur__a.b_c-d_20261215.can";
        QTest::newRow("no way out of the folder")
            << QByteArray("../x") << QByteArray() << ".._x_20261215.can";
        QTest::newRow("blank start: no texts") << QByteArray() << QByteArray() << "20261215.can";
    }
    void proposedFileName() {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, serial);
        QFETCH(QString, name);
        settings::SettingsImage image;
        for (const auto& [block, text] :
             {std::pair{&settings::modelName, model}, std::pair{&settings::serialNumber, serial}}) {
            std::copy(text.begin(), text.end(), image.bytes.begin() + block->offset);
            image.bytes[block->lengthAt()] = std::uint8_t(text.size());
        }
        QCOMPARE(ProposedFileName(image, QDate(2026, 12, 15)), name);
    }

    // A long status text (the automatic copy's path) gives way in the middle to the count of
    // changed fields; the whole text is still what the label holds.
    void longStatusElides() {
        const QString copy = m_dir.filePath("a/folder/deep/down/where/the/copies/live/Temp/"
                                            "Temp20261215 073012.can");
        WindowProbe::status(*m_form).message->setText("Automatic copy: " + copy);
        WindowProbe::status(*m_form).changes->setText(QStringLiteral("27 fields changed"));
        m_form->resize(922, 600);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        auto* message = qobject_cast<ElidedLabel*>(WindowProbe::status(*m_form).message);
        QVERIFY(message != nullptr);
        QCOMPARE(message->text(), "Automatic copy: " + copy);
        QVERIFY(message->geometry().right() <
                WindowProbe::status(*m_form).changes->geometry().left());
        QVERIFY(WindowProbe::status(*m_form).changes->width() >=
                WindowProbe::status(*m_form).changes->sizeHint().width());
        const QString shown = message->shownText();
        QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith("073012.can"), qPrintable(shown));
    }

    void helpMenu() {
        Find<QAction>(m_form, "About1")->trigger();
        QCOMPARE(m_prompts.calls.size(), 1);
        const QString about = m_prompts.calls.first().text;
        for (const QString& part :
             {QStringLiteral(EBIKESET_VERSION), QString(qVersion()),
              QStringLiteral("GPL-3.0-or-later"), QDir(m_dir.path()).absolutePath(),
              QDir(m_dir.filePath("Temp")).absolutePath()}) {
            QVERIFY2(about.contains(part), qPrintable(part));
        }

        Find<QAction>(m_form, "SettingsGuide1")->trigger();
        auto* guide = m_form->findChild<QTextBrowser*>();
        QVERIFY(guide != nullptr);
        for (const GuideEntry& entry : SettingsGuide()) {
            QVERIFY2(guide->toPlainText().contains(QString::fromUtf8(entry.caption)),
                     entry.caption);
        }
        QVERIFY(guide->toPlainText().contains("PT1000"));

        UrlCatcher opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        Find<QAction>(m_form, "OpenBackupFolder1")->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.url, QUrl::fromLocalFile(m_dir.filePath("Temp")));
        QVERIFY(QFileInfo(m_dir.filePath("Temp")).isDir());
    }
};

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_window.moc"
