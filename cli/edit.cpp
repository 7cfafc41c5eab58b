#include "cli/edit.h"

#include "cli/connection.h"
#include "cli/escape.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"

#include <QRegularExpression>

using namespace settings;

namespace cli {

namespace {

constexpr std::string_view kWheelSize = "wheelSize";
constexpr double kLargestWheelSize = 4096; // 12 bits of whole inches

[[noreturn]] void Refuse(const QString& assignment, const QString& reason) {
    throw Failure(ExitUsage, QStringLiteral("%1: %2").arg(PrintableName(assignment), reason));
}

QString Name(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

bool IsShownOnly(const QString& name) {
    for (const Block& block : ParameterBlocks) {
        if (IsTextBlock(block) && name == Name(block.name)) {
            return true;
        }
    }
    for (const Field& field : NumericFields) {
        if (name == Name(field.name)) {
            return true;
        }
    }
    return false;
}

// The field `set` takes a number for by this name; the wheel size goes by its text instead.
const Field* NumberField(const QString& name) {
    for (const Field& field : NumericFields) {
        if (field.editable && field.format != Format::WheelSize && name == Name(field.name)) {
            return &field;
        }
    }
    return nullptr;
}

// A whole number as the window's field takes it, with the unit show prints or without.
int Number(const QString& assignment, QString text, std::string_view unit, Range range) {
    text = text.trimmed();
    const QString suffix = Name(unit);
    if (!suffix.isEmpty() && text.endsWith(suffix)) {
        text = text.chopped(suffix.size()).trimmed();
    }
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,6}$"));
    const int value = kDigits.match(text).hasMatch() ? text.toInt() : -1;
    if (value < range.minimum || value > range.maximum) {
        Refuse(assignment, QStringLiteral("takes a whole number from %1 to %2%3")
                               .arg(range.minimum)
                               .arg(range.maximum)
                               .arg(suffix.isEmpty() ? QString() : QLatin1Char(' ') + suffix));
    }
    return value;
}

// The sizes of the list, as a refusal names them.
QString ListedSizes() {
    QStringList sizes;
    for (const WheelSize& row : WheelSizeTable) {
        sizes.append(Name(row.size));
    }
    return sizes.join(QStringLiteral(", "));
}

void SetWheelSize(SettingsImage& image, const QString& assignment, const QString& text,
                  WheelSizes sizes) {
    double size = 0;
    try {
        size = ParseWheelSize(text.toStdString());
    } catch (const WheelSizeError& error) {
        Refuse(assignment, QString::fromStdString(error.what()));
    }
    if (!(size >= 0 && size < kLargestWheelSize)) {
        Refuse(
            assignment,
            QStringLiteral("takes a wheel size from 0 to %1 inches").arg(kLargestWheelSize - 0.1));
    }
    const std::uint16_t code = EncodeWheelSize(size);
    if (sizes == WheelSizes::Listed && !IsListedWheelSize(code)) {
        throw UnlistedWheelSize(
            ExitUsage,
            QStringLiteral("%1: %2 is not a size of the wheel-size list (%3); --force "
                           "sets it all the same")
                .arg(PrintableName(assignment), Name(WheelSizeText(code)), ListedSizes()));
    }
    Set(image, wheelSizeCode, code);
    // As the window's list sets the circumference for the size chosen.
    Set(image, circumference, CircumferenceOnChoosing(code, Get(image, circumference)));
}

void Apply(SettingsImage& image, const QString& assignment, WheelSizes sizes) {
    static const QRegularExpression kForm(
        QStringLiteral(R"(^([A-Za-z0-9]+)(?:\[([0-9]{1,3})\])?=(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kForm.match(assignment);
    if (!match.hasMatch()) {
        Refuse(assignment, QStringLiteral("expected FIELD=VALUE"));
    }
    const QString name = match.captured(1);
    const QString index = match.captured(2);
    const QString value = match.captured(3);
    if (name == Name(kWheelSize) && index.isEmpty()) {
        SetWheelSize(image, assignment, value, sizes);
        return;
    }
    if (const Field* field = NumberField(name)) {
        std::size_t level = 0;
        if (field->count > 1) {
            const int n = index.isEmpty() ? 0 : index.toInt();
            if (n < 1 || n > int(field->count)) {
                Refuse(assignment,
                       QStringLiteral("name a level: %1[1] to %1[%2]").arg(name).arg(field->count));
            }
            level = std::size_t(n - 1);
        } else if (!index.isEmpty()) {
            Refuse(assignment, QStringLiteral("%1 has no levels").arg(name));
        }
        if (field->format == Format::SpeedLimit &&
            value.trimmed() == QLatin1StringView(kNoSpeedLimitText)) {
            Set(image, speedLimit, kNoSpeedLimit);
            return;
        }
        const Range range =
            field == &circumference ? CircumferenceRange(Get(image, wheelSizeCode)) : field->range;
        const int number = Number(assignment, value, field->unit, range);
        Set(image, *field,
            field->format == Format::SpeedLimit ? EncodeSpeedLimit(false, number)
                                                : std::uint16_t(number),
            level);
        return;
    }
    if (IsShownOnly(name)) {
        Refuse(assignment, QStringLiteral("%1 is shown only; the window does not change it%2")
                               .arg(name, name == QLatin1String("wheelSizeCode")
                                              ? QStringLiteral(" (set wheelSize)")
                                              : QString()));
    }
    Refuse(assignment, QStringLiteral("unknown field %1").arg(name));
}

} // namespace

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
                        .arg(Name(kWheelSize))
                        .arg(kLargestWheelSize - 0.1);
            continue;
        }
        const QString name =
            Name(field.name) + (field.count > 1 ? QStringLiteral("[N]") : QString());
        QString range =
            field.range.minimum != field.range.maximum && &field != &circumference
                ? QStringLiteral("%1 to %2").arg(field.range.minimum).arg(field.range.maximum)
                : QStringLiteral("within the limits of a listed wheel size");
        if (!field.unit.empty()) {
            range = Name(field.unit) + QStringLiteral(", ") + range;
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

SettingsImage ApplyAssignments(const SettingsImage& image, const QStringList& assignments,
                               WheelSizes sizes) {
    SettingsImage edited = image;
    // The wheel size first: the circumference's limits follow from it.
    for (const QString& assignment : assignments) {
        if (assignment.startsWith(Name(kWheelSize) + QLatin1Char('='))) {
            Apply(edited, assignment, sizes);
        }
    }
    for (const QString& assignment : assignments) {
        if (!assignment.startsWith(Name(kWheelSize) + QLatin1Char('='))) {
            Apply(edited, assignment, sizes);
        }
    }
    return edited;
}

} // namespace cli
