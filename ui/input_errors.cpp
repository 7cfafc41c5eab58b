#include "ui/input_errors.h"

#include <QCoreApplication>
#include <QStringList>

using settings::InputProblem;

namespace ui {

// The context of the texts below in the translation file.
struct InputErrors {
    Q_DECLARE_TR_FUNCTIONS(InputErrors)
};

namespace {

QString Reason(const rules::InputError& error) {
    QStringList v = error.values;
    v.resize(3);
    switch (error.problem) {
    case InputProblem::FileUnreadable:
        return v[0];
    case InputProblem::NotARegularFile:
        return InputErrors::tr("not a regular file");
    case InputProblem::FileTooLarge:
        return InputErrors::tr("larger than %1 KiB; no profile").arg(v[0]);
    case InputProblem::NotUtf8:
        return InputErrors::tr("not UTF-8 text");
    case InputProblem::UnknownSection:
        return InputErrors::tr("unknown section %1; a profile has [profile] and [settings]")
            .arg(v[0]);
    case InputProblem::SectionTwice:
        return InputErrors::tr("[%1] given twice (first on line %2)").arg(v[0], v[1]);
    case InputProblem::NotAnEntry:
        return InputErrors::tr("expected FIELD = VALUE, a [section] or a comment, not “%1”")
            .arg(v[0]);
    case InputProblem::OutsideSection:
        return InputErrors::tr("“%1” outside a section: put it under [profile] or [settings]")
            .arg(v[0]);
    case InputProblem::NotAProfileKey:
        return InputErrors::tr("[profile] takes name, models and hardware, not “%1”").arg(v[0]);
    case InputProblem::NotAFieldName:
        return InputErrors::tr("“%1” is no field name (FIELD or FIELD[LEVEL])").arg(v[0]);
    case InputProblem::GivenTwice:
        return InputErrors::tr("%1 given twice (first on line %2)").arg(v[0], v[1]);
    case InputProblem::EmptyName:
        return InputErrors::tr("name= is empty");
    case InputProblem::EmptyListItem:
        return InputErrors::tr("%1= holds an empty text; name each one, separated by commas")
            .arg(v[0]);
    case InputProblem::NoProfileSection:
        return InputErrors::tr("no [profile] section with its name=");
    case InputProblem::NoName:
        return InputErrors::tr("[profile] has no name=");
    case InputProblem::NothingSet:
        return InputErrors::tr("no field in [settings]: the profile sets nothing");
    case InputProblem::NotAnAssignment:
        return InputErrors::tr("expected FIELD = VALUE");
    case InputProblem::CommentInValue:
        return InputErrors::tr("a comment starts a line of its own");
    case InputProblem::WrongUnit:
        return InputErrors::tr("unit “%1”: write %2").arg(v[0], v[1]);
    case InputProblem::OutOfRange:
        return v[2].isEmpty()
                   ? InputErrors::tr("takes a whole number from %1 to %2").arg(v[0], v[1])
                   : InputErrors::tr("takes a whole number from %1 to %2 %3").arg(v[0], v[1], v[2]);
    case InputProblem::InchesWritten:
        return InputErrors::tr("write the size without “%1”").arg(v[0]);
    case InputProblem::NotAWheelSize:
        return InputErrors::tr("“%1” is not a number").arg(v[0]);
    case InputProblem::WheelSizeTooLarge:
        return InputErrors::tr("takes a wheel size from 0 to %1 inches").arg(v[0]);
    case InputProblem::UnlistedWheelSize:
        return InputErrors::tr("%1 is not a size of the wheel-size list (%2)").arg(v[0], v[1]);
    case InputProblem::NoSuchLevel:
        return InputErrors::tr("name a level: %1[1] to %1[%2]").arg(v[0], v[1]);
    case InputProblem::NoLevels:
        return InputErrors::tr("%1 has no levels").arg(v[0]);
    case InputProblem::ShownOnly:
        return InputErrors::tr("%1 is shown only; the window does not change it").arg(v[0]);
    case InputProblem::UnknownField:
        return v[1].isEmpty()
                   ? InputErrors::tr("unknown field %1").arg(v[0])
                   : InputErrors::tr("unknown field %1 (did you mean %2?)").arg(v[0], v[1]);
    case InputProblem::NotALevel:
        return InputErrors::tr("%1: no such level").arg(v[0]);
    case InputProblem::OutOfOrder:
        return InputErrors::tr("the level passes before a write would make it %1, as the level "
                               "below it is higher; a profile must be in order")
            .arg(v[0]);
    }
    return {};
}

} // namespace

QString InputErrorText(const rules::InputError& error) {
    QString text = Reason(error);
    if (!error.subject.isEmpty()) {
        text = InputErrors::tr("%1: %2").arg(error.subject, text);
    }
    return error.line > 0 ? InputErrors::tr("line %1: %2").arg(error.line).arg(text) : text;
}

QString InputErrorLines(const rules::InputErrors& errors) {
    QStringList lines;
    for (const rules::InputError& error : errors) {
        lines.append(InputErrorText(error));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ui
