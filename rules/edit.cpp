/*
 * Turns assignments written as text, such as name=value or name[level]=value, into changes to a
 * copy of a settings image. ApplyAssignments runs Apply on each one, wheel sizes before the rest;
 * Apply splits the text, finds the field and passes the value to SetWheelSize or Number for
 * checking before it is stored. Any check that fails calls Refuse, which throws a Refusal through
 * all these levels. ApplyAssignments catches it and returns its error beside the image, so the
 * first refusal ends the run.
 */
#include "rules/edit.h"

#include "settings/fields.h"
#include "settings/wheel_table.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

using namespace settings;

namespace rules {

namespace {

// Ends the assignment in hand; ApplyAssignments returns it.
struct Refusal {
    InputError error;
};

// Never returns, so callers carry on below it as if the check had passed, with no else branch or
// dummy value.
[[noreturn]] void Refuse(const QString& assignment, InputProblem problem,
                         const QStringList& values = {}) {
    throw Refusal{{problem, values, 0, assignment}};
}

QString Name(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Also true for numeric fields that can be edited, so Apply asks only after NumberField has found
// nothing.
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
int Number(const QString& assignment, const QString& text, std::string_view unit, Range range) {
    const QString suffix = Name(unit);
    // At most six digits keep toInt from overflowing. The rest of the text lands in group 2:
    // "1234567" gives "123456" and "7", and "12.5" gives "12" and ".5".
    static const QRegularExpression kNumber(QStringLiteral("^\\s*([0-9]{1,6})\\s*(.*?)\\s*$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kNumber.match(text);
    const QString written = match.captured(2);
    // A rest that begins with a digit, point or comma belongs to a malformed number, not to a
    // unit, so it is reported as out of range rather than as a wrong unit.
    const bool unitWritten = !written.isEmpty() && !written[0].isDigit() &&
                             written[0] != QLatin1Char('.') && written[0] != QLatin1Char(',');
    if (match.hasMatch() && unitWritten && written != suffix && !suffix.isEmpty()) {
        Refuse(assignment, InputProblem::WrongUnit, {written, suffix});
    }
    // Text that is no acceptable number becomes -1, which the range check below refuses as long as
    // the minimum is not negative. For a field without a unit this also covers any unit written,
    // since the suffix is then empty.
    const int value = match.hasMatch() && (written.isEmpty() || written == suffix)
                          ? match.captured(1).toInt()
                          : -1;
    if (value < range.minimum || value > range.maximum) {
        Refuse(assignment, InputProblem::OutOfRange,
               {QString::number(range.minimum), QString::number(range.maximum), suffix});
    }
    return value;
}

// Edit distance between two names, letters compared without case.
int Distance(const QString& a, const QString& b) {
    // One row of the edit distance table is enough: after round i, row[j] is the distance between
    // the first i letters of a and the first j of b. It starts as the cost of building b from
    // nothing. "Pair" against "pairs" ends at 1, one insertion.
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = int(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // The old row[j] must be saved before it is overwritten, because it is the diagonal
            // neighbour of the next column.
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
    // One more than the two edits allowed. The strict comparison below lets the earliest candidate
    // win a tie.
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
    // The unit must follow a digit or a point at the end of the text, so "26 inch" is refused with
    // "inch" named, while a word that merely ends in "in" passes on to ParseWheelSize.
    static const QRegularExpression kInches(
        QStringLiteral(R"([0-9.]\s*(inch(es)?|in|"|''|\x{2033})\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch inches = kInches.match(text); inches.hasMatch()) {
        Refuse(assignment, InputProblem::InchesWritten, {inches.captured(1)});
    }
    // The limit itself is excluded, so the message names the value one tenth below it.
    const QString largest = QString::number(kLargestWheelSize - 0.1);
    double size = 0;
    try {
        size = ParseWheelSize(text.toStdString());
    } catch (const WheelSizeError& error) {
        if (error.tooLarge()) {
            Refuse(assignment, InputProblem::WheelSizeTooLarge, {largest});
        }
        Refuse(assignment, InputProblem::NotAWheelSize, {text});
    }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(size >= 0 && size < kLargestWheelSize)) {
        Refuse(assignment, InputProblem::WheelSizeTooLarge, {largest});
    }
    const std::uint16_t code = EncodeWheelSize(size);
    // The check is on the encoded size, the value that would be stored, not on the text as typed.
    if (sizes == WheelSizes::Listed && !IsListedWheelSize(code)) {
        Refuse(assignment, InputProblem::UnlistedWheelSize,
               {Name(WheelSizeText(code)), ListedSizes()});
    }
    // A circumference assigned in the same list is applied later and so replaces the one derived
    // here.
    Set(image, wheelSizeCode, code);
    // As the window's list sets the circumference for the size chosen.
    Set(image, circumference, CircumferenceOnChoosing(code, Get(image, circumference)));
}

void Apply(SettingsImage& image, const QString& assignment, WheelSizes sizes) {
    // A name cannot contain "=", so the first one splits the text and the value may be empty or
    // hold more of them. "abc[2]=40" gives "abc", "2" and "40".
    static const QRegularExpression kForm(
        QStringLiteral(R"(^([A-Za-z0-9]+)(?:\[([0-9]{1,3})\])?=(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kForm.match(assignment);
    if (!match.hasMatch()) {
        Refuse(assignment, InputProblem::NotAnAssignment);
    }
    const QString name = match.captured(1);
    const QString index = match.captured(2);
    const QString value = match.captured(3);
    if (value.contains(QLatin1Char('#')) || value.contains(QLatin1Char(';'))) {
        Refuse(assignment, InputProblem::CommentInValue);
    }
    if (name == Name(kWheelSizeName) && index.isEmpty()) {
        SetWheelSize(image, assignment, value, sizes);
        return;
    }
    if (const Field* field = NumberField(name)) {
        std::size_t level = 0;
        if (field->count > 1) {
            // Levels are written from 1 and stored from 0, so [3] becomes 2. A missing index
            // counts as 0 and is refused, so a field with several levels is never set as a whole.
            const int n = index.isEmpty() ? 0 : index.toInt();
            if (n < 1 || n > int(field->count)) {
                Refuse(assignment, InputProblem::NoSuchLevel,
                       {name, QString::number(field->count)});
            }
            level = std::size_t(n - 1);
        } else if (!index.isEmpty()) {
            Refuse(assignment, InputProblem::NoLevels, {name});
        }
        // The text for no limit is not a number, so it has to be caught before Number would refuse
        // it. Other values are encoded with the limit in force.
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
        Refuse(assignment, InputProblem::ShownOnly, {name});
    }
    Refuse(assignment, InputProblem::UnknownField, {name, ClosestName(name)});
}

} // namespace

// The caller's image stays untouched. After a refusal the returned copy still holds the
// assignments applied before it, so the error must be looked at before the image is used. When a
// field is assigned twice, the later value stands. Because of the two passes, a bad wheel size is
// reported even if a bad assignment of another field precedes it in the list.
Edited ApplyAssignments(const SettingsImage& image, const QStringList& assignments,
                        WheelSizes sizes) {
    Edited edited{image, {}};
    const auto isWheelSize = [](const QString& assignment) {
        return assignment.startsWith(Name(kWheelSizeName) + QLatin1Char('='));
    };
    try {
        // The wheel size first: the circumference's limits follow from it.
        for (const QString& assignment : assignments) {
            if (isWheelSize(assignment)) {
                Apply(edited.image, assignment, sizes);
            }
        }
        for (const QString& assignment : assignments) {
            if (!isWheelSize(assignment)) {
                Apply(edited.image, assignment, sizes);
            }
        }
    } catch (const Refusal& refusal) {
        edited.error = refusal.error;
    }
    return edited;
}

} // namespace rules
