#include "cli/edit.h"

#include "cli/escape.h"
#include "settings/fields.h"

using namespace settings;

namespace cli {

namespace {

// The reason alone, values escaped.
QString Reason(const rules::InputError& error) {
    QStringList v;
    for (const QString& value : error.values) {
        v.append(PrintableName(value));
    }
    v.resize(3);
    switch (error.problem) {
    case InputProblem::FileUnreadable:
        return v[0];
    case InputProblem::NotARegularFile:
        return QStringLiteral("not a regular file");
    case InputProblem::FileTooLarge:
        return QStringLiteral("larger than %1 KiB; no profile").arg(v[0]);
    case InputProblem::NotUtf8:
        return QStringLiteral("not UTF-8 text");
    case InputProblem::UnknownSection:
        return QStringLiteral("unknown section %1; a profile has [profile] and [settings]")
            .arg(v[0]);
    case InputProblem::SectionTwice:
        return QStringLiteral("[%1] given twice (first on line %2)").arg(v[0], v[1]);
    case InputProblem::NotAnEntry:
        return QStringLiteral("expected FIELD = VALUE, a [section] or a comment, not '%1'")
            .arg(v[0]);
    case InputProblem::OutsideSection:
        return QStringLiteral("'%1' outside a section: put it under [profile] or [settings]")
            .arg(v[0]);
    case InputProblem::NotAProfileKey:
        return QStringLiteral("[profile] takes name, models and hardware, not '%1'").arg(v[0]);
    case InputProblem::NotAFieldName:
        return QStringLiteral("'%1' is no field name (FIELD or FIELD[LEVEL])").arg(v[0]);
    case InputProblem::GivenTwice:
        return QStringLiteral("%1 given twice (first on line %2)").arg(v[0], v[1]);
    case InputProblem::EmptyName:
        return QStringLiteral("name= is empty");
    case InputProblem::EmptyListItem:
        return QStringLiteral("%1= holds an empty text; name each one, separated by commas")
            .arg(v[0]);
    case InputProblem::NoProfileSection:
        return QStringLiteral("no [profile] section with its name=");
    case InputProblem::NoName:
        return QStringLiteral("[profile] has no name=");
    case InputProblem::NothingSet:
        return QStringLiteral("no field in [settings]: the profile sets nothing");
    case InputProblem::NotAnAssignment:
        return QStringLiteral("expected FIELD=VALUE");
    case InputProblem::CommentInValue:
        return QStringLiteral("a comment starts a line of its own");
    case InputProblem::WrongUnit:
        return QStringLiteral("unit '%1': write %2").arg(v[0], v[1]);
    case InputProblem::OutOfRange:
        return QStringLiteral("takes a whole number from %1 to %2%3")
            .arg(v[0], v[1], v[2].isEmpty() ? QString() : QLatin1Char(' ') + v[2]);
    case InputProblem::InchesWritten:
        return QStringLiteral("write the size without '%1'").arg(v[0]);
    case InputProblem::NotAWheelSize:
        return QStringLiteral("'%1' is not a valid floating point value").arg(v[0]);
    case InputProblem::WheelSizeTooLarge:
        return QStringLiteral("takes a wheel size from 0 to %1 inches").arg(v[0]);
    case InputProblem::UnlistedWheelSize:
        return QStringLiteral("%1 is not a size of the wheel-size list (%2); --force sets it all "
                              "the same")
            .arg(v[0], v[1]);
    case InputProblem::NoSuchLevel:
        return QStringLiteral("name a level: %1[1] to %1[%2]").arg(v[0], v[1]);
    case InputProblem::NoLevels:
        return QStringLiteral("%1 has no levels").arg(v[0]);
    case InputProblem::ShownOnly:
        return QStringLiteral("%1 is shown only; the window does not change it%2")
            .arg(v[0], v[0] == QLatin1String("wheelSizeCode") ? QStringLiteral(" (set wheelSize)")
                                                              : QString());
    case InputProblem::UnknownField:
        return v[1].isEmpty()
                   ? QStringLiteral("unknown field %1").arg(v[0])
                   : QStringLiteral("unknown field %1 (did you mean %2?)").arg(v[0], v[1]);
    case InputProblem::NotALevel:
        return QStringLiteral("%1: no such level").arg(v[0]);
    case InputProblem::OutOfOrder:
        return QStringLiteral("the level passes before a write would make it %1, as the level "
                              "below it is higher; a profile must be in order")
            .arg(v[0]);
    }
    return {};
}

} // namespace

QString InputErrorText(const rules::InputError& error) {
    const QString reason = Reason(error);
    return error.subject.isEmpty()
               ? reason
               : QStringLiteral("%1: %2").arg(PrintableName(error.subject), reason);
}

void Refuse(const rules::InputError& error) {
    throw Failure(ExitUsage, InputErrorText(error));
}

SettingsImage Assign(const SettingsImage& image, const QStringList& assignments, WheelSizes sizes) {
    const rules::Edited edited = rules::ApplyAssignments(image, assignments, sizes);
    if (edited.error) {
        Refuse(*edited.error);
    }
    return edited.image;
}

QString SettableFieldsHelp() {
    QString text = QStringLiteral("Fields:\n");
    for (const Field& field : NumericFields) {
        if (!field.editable) {
            continue;
        }
        if (field.format == Format::WheelSize) {
            text += QStringLiteral("  %1=27.5 (a size of the list, which sets the circumference to "
                                   "the smallest\n    of the size's range, as the window's list "
                                   "does; with --force any number\n    from 0 to %2, which "
                                   "keeps it)\n")
                        .arg(Latin1(kWheelSizeName))
                        .arg(rules::kLargestWheelSize - 0.1);
            continue;
        }
        const QString name =
            Latin1(field.name) + (field.count > 1 ? QStringLiteral("[N]") : QString());
        QString range =
            field.range.minimum != field.range.maximum && &field != &circumference
                ? QStringLiteral("%1 to %2").arg(field.range.minimum).arg(field.range.maximum)
                : QStringLiteral("within the limits of a listed wheel size");
        if (!field.unit.empty()) {
            range = Latin1(field.unit) + QStringLiteral(", ") + range;
        }
        text += QStringLiteral("  %1 (%2%3)%4\n")
                    .arg(name, range,
                         field.count > 1 ? QStringLiteral("; N the level, 1 to %1").arg(field.count)
                                         : QString(),
                         field.format == Format::SpeedLimit
                             ? QStringLiteral(" or %1='%2'")
                                   .arg(name, QLatin1StringView(kNoSpeedLimitText))
                             : QString());
    }
    return text;
}

} // namespace cli
