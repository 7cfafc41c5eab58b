#include "ui/language.h"

#include "platform/ini_profile.h"
#include "platform/widgets/prompts.h"

#include <QWidget>

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>

namespace ui {

namespace {

QString Pick(qint32 flag, const char* english, const char* chinese) {
    return QString::fromUtf8(flag != 0 ? chinese : english);
}

} // namespace

QString CaptionText(std::string_view english) {
    // The rows' texts are literals, so each ends in a null.
    return QCoreApplication::translate("Caption", english.data());
}

QString FieldValueCaption(const settings::FieldValue& value) {
    const QString caption = CaptionText(value.field->caption);
    const int number = settings::FieldValueNumber(value);
    return number == 0 ? caption : QStringLiteral("%1 %2").arg(caption).arg(number);
}

QString FieldAccessibleName(const settings::FieldValue& value) {
    if (value.field->count == 1) {
        return FieldValueCaption(value);
    }
    return QCoreApplication::translate("FieldName", "%1, level %2")
        .arg(CaptionText(value.field->caption))
        .arg(settings::FieldValueNumber(value));
}

QString DifferenceCaption(const settings::Difference& difference) {
    for (const settings::TextField& text : settings::TextFields) {
        if (&text.block == difference.textBlock) {
            return CaptionText(text.caption);
        }
    }
    return FieldValueCaption(difference.value);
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
        return flag != 0 ? QString::fromUtf8("警告") : platform::Prompts::warringTitle();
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
    // Qt's Chinese for its standard buttons and dialogs comes with the system's Qt
    // (qt6-translations-l10n); without it they stay English.
    (void)m_qtChinese.load(QStringLiteral("qtbase_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(&m_english);
}

Translations::~Translations() {
    QCoreApplication::removeTranslator(&m_qtChinese);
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
        QCoreApplication::installTranslator(&m_qtChinese);
        QCoreApplication::installTranslator(&m_chinese);
    } else {
        QCoreApplication::removeTranslator(&m_chinese);
        QCoreApplication::removeTranslator(&m_qtChinese);
    }
    // The widgets' change events are posted: deliver them now, so what is shown has followed
    // by the time the switch returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace ui
