#include "ui/language.h"

#include "platform/ini_profile.h"
#include "platform/widgets/prompts.h"

#include <QWidget>

#include <QCoreApplication>
#include <QEvent>

namespace {

QString Pick(qint32 flag, const char* english, const char* chinese) {
    return QString::fromUtf8(flag != 0 ? chinese : english);
}

} // namespace

const std::array<Caption, 25>& CaptionTable() {
    static const std::array<Caption, 25> table{{
        {"Btn_Open", "Open Port", "打开串口"},
        {"Btn_Read", "Read All", "读"},
        {"Btn_Save", "Write All", "写"},
        {"Label96", "Hardware version", "硬件版本"},
        {"Label97", "Software version", "软件版本"},
        {"Label98", "Model", "型号"},
        {"Label122", "Voltage(v)", "电压(v)"},
        {"Label123", "Max Current(a)", "电流(a)"},
        {"Label126", "Over Cut Voltage(v)", "过压保护(v)"},
        {"Label127", "Low Cut Voltage(mv)", "欠压保护(mv)"},
        {"Label128", "Restore Voltage(mv)", "欠压恢复(mv)"},
        {"Label134", "Motor Type", "电机类型"},
        {"Label135", "Pairs", "极对数"},
        {"Label136", "Reduction Ratio", "减速比"},
        {"Label1", "Speed Sensor", "速度传感器"},
        {"Label137", "Temp Sensor", "温度传感器"},
        {"Label100", "Speed limit(km/h)", "限速(km/h)"},
        {"Label101", "Wheel diameter(inch)", "轮径(inch)"},
        {"Label103", "Circumference(mm)", "轮周长(mm)"},
        {"nospeedlimt", "No Speed limit", "取消限速"},
        {"Label106", "Acceleration(1-8)", "加速度(1-8)"},
        {"Label117", "Motor Ramp Curve(1-500)", "电机加速曲线(1-500)"},
        {"Label120", "Startup Angle(60-180 Degree)", "启动角度(60-180 Degree)"},
        {"Label110", "Speed Limit(%)", "速度分档(%)"},
        {"Label115", "Current Limit(%)", "功率分档(%)"},
    }};
    return table;
}

void ApplyLanguage(QWidget& form, qint32 flag) {
    for (const Caption& caption : CaptionTable()) {
        auto* widget = form.findChild<QWidget*>(QLatin1StringView(caption.widget));
        // Labels, buttons and the check box all take their caption as "text".
        widget->setProperty("text", Pick(flag, caption.english, caption.chinese));
    }
}

QString MessageText(Message message, qint32 flag) {
    switch (message) {
    case Message::WarningTitle:
        return flag != 0 ? QString::fromUtf8("警告") : Prompts::WarringTitle();
    case Message::NoticeTitle:
        return Pick(flag, "Notice", "提示");
    case Message::OpenPortError:
        return Pick(flag, " Open port error", " 串口打开错误");
    case Message::ReadAllFirst:
        return Pick(flag, "Read all frist", "请先读所有设置");
    case Message::WriteConfirmQuestion:
        return Pick(flag, "Will write set to controller\r\n are you sure?",
                    "将开始写控制器设置\r\n确定吗?");
    case Message::ReadFinishedPrefix:
        return Pick(flag, "Read finished and all settings was saved into temp file\r\n",
                    "读设置成功，设置参数已保存到临时文件中\r\n");
    }
    return {};
}

QString LanguageFilePath(const QString& exeDir) {
    return exeDir + QStringLiteral("/language.ini");
}

qint32 ReadLanguageStyle(const QString& exeDir) {
    return platform::ReadProfileInt(LanguageFilePath(exeDir), QStringLiteral("language"),
                                    QStringLiteral("style"), 0);
}

void WriteLanguageStyle(const QString& exeDir, qint32 style) {
    platform::WriteProfileString(LanguageFilePath(exeDir), QStringLiteral("language"),
                                 QStringLiteral("style"), QString::number(style));
}

Translations::Translations() {
    // Embedded at build time: a failure is a broken build, and the texts stay English.
    if (!m_english.load(QStringLiteral(":/i18n/ebikeset_en.qm")) ||
        !m_chinese.load(QStringLiteral(":/i18n/ebikeset_zh_CN.qm"))) {
        qWarning("eBikeSet: the embedded translations are missing");
    }
    QCoreApplication::installTranslator(&m_english);
}

Translations::~Translations() {
    QCoreApplication::removeTranslator(&m_chinese);
    QCoreApplication::removeTranslator(&m_english);
}

void Translations::apply(qint32 flag) {
    const bool chinese = flag != 0;
    if (chinese == m_chineseInstalled) {
        return;
    }
    m_chineseInstalled = chinese;
    if (chinese) {
        QCoreApplication::installTranslator(&m_chinese);
    } else {
        QCoreApplication::removeTranslator(&m_chinese);
    }
    // The widgets' change events are posted: deliver them now, so what is shown has followed
    // by the time the switch returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}
