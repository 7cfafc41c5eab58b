#include "cli/edit.h"

#include "cli/connection.h"
#include "cli/escape.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

using namespace settings;

namespace cli {

namespace {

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

// A whole number as the window's field takes it, with the unit show prints or without. A unit
// written otherwise is named with the one to write.
int Number(const QString& assignment, QString text, std::string_view unit, Range range) {
    const QString suffix = Name(unit);
    static const QRegularExpression kNumber(QStringLiteral("^\\s*([0-9]{1,6})\\s*(.*?)\\s*$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kNumber.match(text);
    const QString written = match.captured(2);
    const bool unitWritten = !written.isEmpty() && !written[0].isDigit() &&
                             written[0] != QLatin1Char('.') && written[0] != QLatin1Char(',');
    if (match.hasMatch() && unitWritten && written != suffix && !suffix.isEmpty()) {
        Refuse(assignment, QStringLiteral("unit '%1': write %2").arg(written, suffix));
    }
    const int value = match.hasMatch() && (written.isEmpty() || written == suffix)
                          ? match.captured(1).toInt()
                          : -1;
    if (value < range.minimum || value > range.maximum) {
        Refuse(assignment, QStringLiteral("takes a whole number from %1 to %2%3")
                               .arg(range.minimum)
                               .arg(range.maximum)
                               .arg(suffix.isEmpty() ? QString() : QLatin1Char(' ') + suffix));
    }
    return value;
}

// Edit distance between two names, letters compared without case.
int Distance(const QString& a, const QString& b) {
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = int(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            const bool same = a[i - 1].toLower() == b[j - 1].toLower();
            row[std::size_t(j)] =
                std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// The known name closest to an unknown one, within two edits; empty when none is.
QString ClosestName(const QString& name) {
    QStringList known{Name(kWheelSizeName)};
    for (const Field& field : NumericFields) {
        known.append(Name(field.name));
    }
    for (const Block& block : ParameterBlocks) {
        if (IsTextBlock(block)) {
            known.append(Name(block.name));
        }
    }
    QString best;
    int bestDistance = 3;
    for (const QString& candidate : known) {
        if (const int d = Distance(name, candidate); d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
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
    static const QRegularExpression kInches(
        QStringLiteral(R"([0-9.]\s*(inch(es)?|in|"|''|\x{2033})\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch inches = kInches.match(text); inches.hasMatch()) {
        Refuse(assignment, QStringLiteral("write the size without '%1'").arg(inches.captured(1)));
    }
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
    if (value.contains(QLatin1Char('#')) || value.contains(QLatin1Char(';'))) {
        Refuse(assignment, QStringLiteral("a comment starts a line of its own"));
    }
    if (name == Name(kWheelSizeName) && index.isEmpty()) {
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
    const QString closest = ClosestName(name);
    Refuse(assignment,
           closest.isEmpty()
               ? QStringLiteral("unknown field %1").arg(name)
               : QStringLiteral("unknown field %1 (did you mean %2?)").arg(name, closest));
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
                        .arg(Name(kWheelSizeName))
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
        if (assignment.startsWith(Name(kWheelSizeName) + QLatin1Char('='))) {
            Apply(edited, assignment, sizes);
        }
    }
    for (const QString& assignment : assignments) {
        if (!assignment.startsWith(Name(kWheelSizeName) + QLatin1Char('='))) {
            Apply(edited, assignment, sizes);
        }
    }
    return edited;
}

} // namespace cli
