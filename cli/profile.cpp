#include "cli/profile.h"

#include "cli/escape.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace settings;

namespace cli {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The profile as messages name it.
QString Named(const QString& path) {
    return path == QLatin1String("-") ? QStringLiteral("standard input") : PrintableName(path);
}

// The text of a profile on standard input, as ReadProfileFile reads a file.
rules::ProfileFile ReadStandardInput() {
    rules::ProfileFile file;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            file.error = rules::InputError{InputProblem::FileUnreadable,
                                           {QString::fromLocal8Bit(std::strerror(errno))},
                                           0,
                                           {}};
        }
        if (n <= 0) {
            return file;
        }
        file.text.append(buffer, std::size_t(n));
        if (file.text.size() > rules::kLargestProfile) {
            file.error = rules::InputError{InputProblem::FileTooLarge,
                                           {QString::number(rules::kLargestProfile / 1024)},
                                           0,
                                           {}};
            return file;
        }
    }
}

} // namespace

rules::CheckedProfile CheckProfile(const QString& path, WheelSizes sizes, QString* sha256) {
    const rules::ProfileFile file = path == QLatin1String("-")
                                        ? ReadStandardInput()
                                        : rules::ReadProfileFile(EncodeArgument(path));
    if (file.error) {
        throw Failure(ExitUsage,
                      QStringLiteral("%1: %2").arg(Named(path), InputErrorText(*file.error)));
    }
    if (sha256 != nullptr) {
        *sha256 = rules::Sha256Hex(file.text);
    }
    return rules::CheckProfile(file.text, sizes);
}

Profile ReadProfile(const QString& path, WheelSizes sizes, QString* sha256) {
    const rules::CheckedProfile checked = CheckProfile(path, sizes, sha256);
    if (!checked.errors.empty()) {
        ProfileFailure(path, checked.errors);
    }
    return checked.profile;
}

void ProfileFailure(const QString& path, const rules::InputErrors& errors) {
    QStringList lines;
    for (const rules::InputError& e : errors) {
        const QString why = InputErrorText(e);
        lines.append(e.line > 0 ? QStringLiteral("%1:%2: %3").arg(Named(path)).arg(e.line).arg(why)
                                : QStringLiteral("%1: %2").arg(Named(path), why));
    }
    throw Failure(ExitUsage, lines.join(QLatin1Char('\n')));
}

namespace {

// The wheel sizes whose list row takes mm, and those that take any (rows of one value).
std::pair<QStringList, QStringList> SizesTaking(int mm) {
    QStringList taking;
    QStringList any;
    for (const WheelSize& row : WheelSizeTable) {
        const QString size = Latin1(std::string(row.size));
        if (row.minCircumference == row.maxCircumference) {
            any.append(size);
        } else if (mm >= row.minCircumference && mm <= row.maxCircumference) {
            taking.append(size);
        }
    }
    return {taking, any};
}

// What a value the profile sets depends on in the bike it goes to; empty when nothing.
QString BikeCondition(const Profile& profile, const FieldValue& value, int v) {
    const auto sets = [&](const std::string& name) {
        return std::any_of(profile.settings.begin(), profile.settings.end(),
                           [&](const ProfileSetting& s) { return s.name == name; });
    };
    const int level = int(value.index) + 1;
    if (value.field == &circumference) {
        if (sets(std::string(kWheelSizeName))) {
            return {};
        }
        const auto [taking, any] = SizesTaking(v);
        const QString others =
            QStringLiteral("%1 and unlisted ones").arg(any.join(QStringLiteral(", ")));
        return taking.isEmpty()
                   ? QStringLiteral("fits no listed wheel size (holds on sizes %1)").arg(others)
                   : QStringLiteral("holds only on wheel sizes %1 (and %2)")
                         .arg(taking.join(QStringLiteral(", ")), others);
    }
    if (value.field->count == 1 || level == 1) {
        return {};
    }
    if (value.field != &levelAcceleration) {
        // Raised to the level below it, as that level stands on the bike.
        return sets(FieldValueName({value.field, value.index - 1}))
                   ? QString()
                   : QStringLiteral("holds only where level %1 is at most %2")
                         .arg(level - 1)
                         .arg(v);
    }
    // Each acceleration level is raised to the highest below it.
    QStringList unset;
    for (int below = 1; below < level; ++below) {
        if (!sets(FieldValueName({value.field, std::size_t(below - 1)}))) {
            unset.append(QString::number(below));
        }
    }
    if (unset.isEmpty()) {
        return {};
    }
    return QStringLiteral("holds only where level%1 %2 %3 at most %4")
        .arg(unset.size() > 1 ? QStringLiteral("s") : QString(), unset.join(QStringLiteral(", ")),
             unset.size() > 1 ? QStringLiteral("are") : QStringLiteral("is"))
        .arg(v);
}

} // namespace

QStringList ProfileSettingTexts(const Profile& profile) {
    const SettingsImage applied =
        rules::ApplyProfile(SettingsImage{}, profile, WheelSizes::Any).image;
    const std::vector<FieldValue> values = EveryFieldValue();
    QStringList texts;
    for (const ProfileSetting& setting : profile.settings) {
        QString text = QStringLiteral("%1 = %2").arg(Utf8(setting.name), Utf8(setting.value));
        const auto value = std::find_if(values.begin(), values.end(), [&](const FieldValue& v) {
            return v.field != &wheelSizeCode && FieldValueName(v) == setting.name;
        });
        if (value != values.end()) {
            const int v = Get(applied, *value->field, value->index);
            text = QStringLiteral("%1 = %2").arg(Utf8(setting.name),
                                                 Latin1(FieldValueText(applied, *value)));
            if (const QString condition = BikeCondition(profile, *value, v); !condition.isEmpty()) {
                text += QStringLiteral(": ") + condition;
            }
        }
        texts.append(text);
    }
    return texts;
}

QString ProfileMismatch(const Profile& profile, const SettingsImage& controller) {
    QStringList reasons;
    for (const rules::ProfileMismatch& item : rules::ProfileMismatches(profile, controller)) {
        reasons.append(QStringLiteral("%1 '%2' on the controller, the profile is for %3")
                           .arg(item.block == &modelName ? QStringLiteral("model")
                                                         : QStringLiteral("hardware version"),
                                EscapeControls(item.held),
                                EscapeControls(item.meantFor.join(QStringLiteral(", ")))));
    }
    return reasons.join(QStringLiteral("; "));
}

Profile MakeProfile(const QString& name, const SettingsImage& image, const QStringList& fields) {
    const rules::MadeProfile made = rules::MakeProfile(name, image, fields);
    if (made.errors.empty()) {
        return made.profile;
    }
    const InputProblem first = made.errors.front().problem;
    if (first == InputProblem::UnknownField || first == InputProblem::NotALevel) {
        Refuse(made.errors.front());
    }
    QStringList reasons;
    for (const rules::InputError& e : made.errors) {
        reasons.append(InputErrorText(e));
    }
    throw Failure(ExitUsage, QStringLiteral("the file's values make no valid profile: %1")
                                 .arg(reasons.join(QStringLiteral("; "))));
}

} // namespace cli
