#include "tests/support/scripted_prompts.h"

void ScriptedPrompts::warning(QWidget*, const QString& text, const QString& title,
                              const QString& informative) {
    calls.append({Kind::Warning, text, title, informative});
}

void ScriptedPrompts::information(QWidget*, const QString& text, const QString& title) {
    calls.append({Kind::Information, text, title});
}

bool ScriptedPrompts::confirm(QWidget*, const QString& question, const QString& details) {
    calls.append({Kind::Confirm, question, QStringLiteral("Confirm"), {}, details});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

QString ScriptedPrompts::saveFileName(QWidget*, const QString& filter, const QString& proposed) {
    calls.append({Kind::SaveFile, filter, {}, {}, {}, proposed});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

int ScriptedPrompts::choose(QWidget*, const QString& question, const QString& title,
                            const QStringList& buttons, int cancel) {
    calls.append({Kind::Choose, question, title, {}, buttons.join(QLatin1Char('|'))});
    return choices.isEmpty() ? cancel : choices.takeFirst();
}

std::optional<QString> ScriptedPrompts::text(QWidget*, const QString& label, const QString& title,
                                             const QString& proposed) {
    calls.append({Kind::Text, label, title, {}, {}, proposed});
    return texts.isEmpty() ? std::nullopt : std::optional<QString>(texts.takeFirst());
}

QString ScriptedPrompts::openFileName(QWidget*, const QString& filter, const QString& folder) {
    calls.append({Kind::OpenFile, filter, {}, {}, {}, folder});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

std::optional<QStringList> ScriptedPrompts::fields(QWidget*, const QString& title,
                                                   const QStringList& labels,
                                                   const QStringList& values) {
    calls.append({Kind::Fields,
                  labels.join(QLatin1Char('|')),
                  title,
                  {},
                  {},
                  values.join(QLatin1Char('|'))});
    if (filledFields.isEmpty()) {
        return std::nullopt;
    }
    QStringList answer = values;
    const QStringList given = filledFields.takeFirst();
    for (qsizetype i = 0; i < given.size() && i < answer.size(); ++i) {
        answer[i] = given[i];
    }
    return answer;
}

void ScriptedPrompts::errorBox(QWidget*, const QString& message) {
    calls.append({Kind::Error, errorBoxText(message), errorBoxTitle()});
}
