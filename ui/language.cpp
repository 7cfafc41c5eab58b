#include "ui/language.h"

#include "platform/ini_profile.h"
#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

QString Pick(qint32 flag, const char* english, const char* chinese) {
    return QString::fromUtf8(flag != 0 ? chinese : english);
}

} // namespace

void ApplyLanguage(Ui::TForm1& ui, qint32 flag) {
    const auto pick = [flag](const char* en, const char* zh) { return Pick(flag, en, zh); };
    ui.Btn_Open->setText(pick("Open Port", "打开串口"));
    ui.Btn_Read->setText(pick("Read All", "读"));
    ui.Btn_Save->setText(pick("Write All", "写"));
    ui.Label96->setText(pick("Hardware version", "硬件版本"));
    ui.Label97->setText(pick("Software version", "软件版本"));
    ui.Label98->setText(pick("Model", "型号"));
    ui.Label122->setText(pick("Voltage(v)", "电压(v)"));
    ui.Label123->setText(pick("Max Current(a)", "电流(a)"));
    ui.Label126->setText(pick("Over Cut Voltage(v)", "过压保护(v)"));
    ui.Label127->setText(pick("Low Cut Voltage(mv)", "欠压保护(mv)"));
    ui.Label128->setText(pick("Restore Voltage(mv)", "欠压恢复(mv)"));
    ui.Label134->setText(pick("Motor Type", "电机类型"));
    ui.Label135->setText(pick("Pairs", "极对数"));
    ui.Label136->setText(pick("Reduction Ratio", "减速比"));
    ui.Label1->setText(pick("Speed Sensor", "速度传感器"));
    ui.Label137->setText(pick("Temp Sensor", "温度传感器"));
    ui.Label100->setText(pick("Speed limit(km/h)", "限速(km/h)"));
    ui.Label101->setText(pick("Wheel diameter(inch)", "轮径(inch)"));
    ui.Label103->setText(pick("Circumference(mm)", "轮周长(mm)"));
    ui.nospeedlimt->setText(pick("No Speed limit", "取消限速"));
    ui.Label106->setText(pick("Acceleration(1-8)", "加速度(1-8)"));
    ui.Label117->setText(pick("Motor Ramp Curve(1-500)", "电机加速曲线(1-500)"));
    ui.Label120->setText(pick("Startup Angle(60-180 Degree)", "启动角度(60-180 Degree)"));
    ui.Label110->setText(pick("Speed Limit(%)", "速度分档(%)"));
    ui.Label115->setText(pick("Current Limit(%)", "功率分档(%)"));
}

QString MessageText(Message message, qint32 flag) {
    switch (message) {
    case Message::WarningTitle:
        return Pick(flag, "Warring", "警告");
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

namespace {
QString LanguageFile(const QString& exeDir) {
    return exeDir + QStringLiteral("/language.ini");
}
} // namespace

qint32 ReadLanguageStyle(const QString& exeDir) {
    return platform::ReadProfileInt(LanguageFile(exeDir), QStringLiteral("language"),
                                    QStringLiteral("style"), 0);
}

void WriteLanguageStyle(const QString& exeDir, qint32 style) {
    platform::WriteProfileString(LanguageFile(exeDir), QStringLiteral("language"),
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
