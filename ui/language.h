#pragma once
#include <QString>
#include <QTranslator>
#include <QtGlobal>

#include "rules/captions.h"
#include "settings/compare.h"
#include "settings/fields.h"

#include <array>
#include <string_view>

class QWidget;

namespace ui {

using rules::Caption;
using rules::CaptionTable;

// A caption of the table in the language the installed translations give: the translation file
// holds the table's Chinese for each; any other text stays as it is ("S/N").
QString CaptionText(std::string_view english);
// A setting as a person reads it: its caption and, for a level or ramp curve, its row
// ("Speed Limit(%) 5", "速度分档(%) 5").
QString FieldValueCaption(const settings::FieldValue& value);
// The same as a screen reader names the field: a level said as one ("Speed Limit(%), level 5"),
// so the level and the value it reads next are not two bare numbers side by side.
QString FieldAccessibleName(const settings::FieldValue& value);
QString DifferenceCaption(const settings::Difference& difference);

// Sets the 25 switchable captions of the window `form`: English when flag is 0, Chinese
// otherwise.
void ApplyLanguage(QWidget& form, qint32 flag);

// Message texts and titles that follow the language.
enum class Message {
    WarningTitle,
    NoticeTitle,
    OpenPortError,
    ReadAllFirst,
    WriteConfirmQuestion,
    ReadFinishedPrefix,
};
QString MessageText(Message message, qint32 flag);

// language.ini in exeDir.
QString LanguageFilePath(const QString& exeDir);
// style in section language of language.ini in exeDir; 0 (English) when missing or not a number.
qint32 ReadLanguageStyle(const QString& exeDir);
// Throws platform::IniWriteError when the file cannot be written.
void WriteLanguageStyle(const QString& exeDir, qint32 style);

// The translations of the texts this program adds to the fixed ones, installed on the
// application while this object lives: the English one gives plurals their forms, the Chinese
// one (with Qt's own, where the system has it) is added for any flag but 0. Every change sends the
// widgets QEvent::LanguageChange, so what is shown follows at once.
class Translations {
  public:
    Translations();
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    void apply(qint32 flag);

  private:
    QTranslator m_english;
    QTranslator m_chinese;
    QTranslator m_qtChinese; // Qt's own texts: its standard buttons and dialogs
    bool m_chineseInstalled = false;
};

} // namespace ui
