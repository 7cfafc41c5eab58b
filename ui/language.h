#pragma once
#include <QString>
#include <QtGlobal>

namespace Ui {
class TForm1;
}

// Sets the 25 switchable captions: English when flag is 0, Chinese otherwise.
void ApplyLanguage(Ui::TForm1& ui, qint32 flag);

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

// style in section language of language.ini in exeDir; 0 (English) when missing or not a number.
qint32 ReadLanguageStyle(const QString& exeDir);
// Throws platform::IniWriteError when the file cannot be written.
void WriteLanguageStyle(const QString& exeDir, qint32 style);
