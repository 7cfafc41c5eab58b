#pragma once
// The prompts of the program answered from a script, for tests.
#include "platform/widgets/prompts.h"

#include <QList>
#include <QString>

// Records every prompt and answers from queues; an empty queue answers "No" / cancelled.
class ScriptedPrompts final : public platform::Prompts {
  public:
    enum class Kind {
        Warning,
        Information,
        Confirm,
        Choose,
        SaveFile,
        OpenFile,
        Text,
        Fields,
        Error
    };
    struct Call {
        Kind kind;
        QString text; // message, question, or the dialog's filter
        QString title;
        QString informative = {}; // of a warning
        QString details = {};     // of a confirmation; a choice's buttons, joined by '|'
        QString start = {};       // where a file dialog starts: the proposed path or folder;
                                  // the text proposed; the values of fields, joined by '|'
    };

    void warning(QWidget* owner, const QString& text, const QString& title,
                 const QString& informative = {}) override;
    void information(QWidget* owner, const QString& text, const QString& title) override;
    bool confirm(QWidget* owner, const QString& question, const QString& details = {}) override;
    QString saveFileName(QWidget* owner, const QString& filter, const QString& proposed) override;
    QString openFileName(QWidget* owner, const QString& filter, const QString& folder) override;
    int choose(QWidget* owner, const QString& question, const QString& title,
               const QStringList& buttons, int cancel) override;
    std::optional<QString> text(QWidget* owner, const QString& label, const QString& title,
                                const QString& proposed) override;
    std::optional<QStringList> fields(QWidget* owner, const QString& title,
                                      const QStringList& labels,
                                      const QStringList& values) override;
    void errorBox(QWidget* owner, const QString& message) override;

    QList<Call> calls;
    QList<bool> confirmAnswers;
    QList<QString> fileNames; // shared by the save and the open dialog, in call order
    QList<QString> texts;     // typed into text prompts, in call order
    // What fields prompts answer, in call order: the lines given, the rest as proposed; none
    // left: cancelled.
    QList<QStringList> filledFields;
    QList<int> choices; // buttons chosen, in call order; none left: the cancel button
};
