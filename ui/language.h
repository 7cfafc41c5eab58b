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
