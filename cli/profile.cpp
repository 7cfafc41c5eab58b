#include "cli/profile.h"

#include "cli/connection.h"
#include "cli/edit.h"
#include "cli/escape.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/wheel_table.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

using namespace settings;

namespace cli {

namespace {

// More than any profile needs; a larger file is no profile.
constexpr std::uintmax_t kLargestProfile = 64 * 1024;

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The profile as messages name it.
QString Named(const QString& path) {
    return path == QLatin1String("-") ? QStringLiteral("standard input") : PrintableName(path);
}

QString Assignment(const ProfileSetting& setting) {
    return Utf8(setting.name) + QLatin1Char('=') + Utf8(setting.value);
}

// The text of a profile on standard input, at most kLargestProfile bytes.
std::string ReadStandardInput(const std::function<void(const QString&)>& fail) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, std::size_t(n));
        if (text.size() > kLargestProfile) {
            fail(QStringLiteral("larger than %1 KiB; no profile").arg(kLargestProfile / 1024));
        }
    }
}

std::string ReadProfileFile(const QString& path, const std::function<void(const QString&)>& fail) {
    const std::filesystem::path file(EncodeArgument(path).toStdString());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error) {
        fail(QString::fromLocal8Bit(error.message()));
    }
    if (!std::filesystem::is_regular_file(status)) {
        fail(QStringLiteral("not a regular file"));
    }
    if (std::filesystem::file_size(file, error) > kLargestProfile) {
        fail(QStringLiteral("larger than %1 KiB; no profile").arg(kLargestProfile / 1024));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(QStringLiteral("cannot be read"));
    }
    return text;
}

} // namespace

ParsedProfile CheckProfile(const QString& path, WheelSizes sizes, QString* sha256) {
    const std::function<void(const QString&)> fail = [&](const QString& why) {
        throw Failure(ExitUsage, QStringLiteral("%1: %2").arg(Named(path), why));
    };
    const std::string text =
        path == QLatin1String("-") ? ReadStandardInput(fail) : ReadProfileFile(path, fail);
    if (sha256 != nullptr) {
        *sha256 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                     QCryptographicHash::Sha256)
                .toHex());
    }
    ParsedProfile parsed = ParseProfile(text);
    // The grammar's messages quote the file; set's are escaped already.
    for (ProfileError& e : parsed.errors) {
        e.message = EscapeControls(Utf8(e.message)).toStdString();
    }
    AppliedProfile applied = ApplyProfile(SettingsImage{}, parsed.profile, sizes);
    parsed.errors.insert(parsed.errors.end(), applied.errors.begin(), applied.errors.end());
    std::stable_sort(parsed.errors.begin(), parsed.errors.end(),
                     [](const ProfileError& a, const ProfileError& b) { return a.line < b.line; });
    return parsed;
}

Profile ReadProfile(const QString& path, WheelSizes sizes, QString* sha256) {
    const ParsedProfile parsed = CheckProfile(path, sizes, sha256);
    if (!parsed.errors.empty()) {
        ProfileFailure(path, parsed.errors);
    }
    return parsed.profile;
}

void ProfileFailure(const QString& path, const ProfileErrors& errors) {
    QStringList lines;
    for (const ProfileError& e : errors) {
        const QString why = Utf8(e.message);
        lines.append(e.line > 0 ? QStringLiteral("%1:%2: %3").arg(Named(path)).arg(e.line).arg(why)
                                : QStringLiteral("%1: %2").arg(Named(path), why));
    }
    throw Failure(ExitUsage, lines.join(QLatin1Char('\n')));
}

AppliedProfile ApplyProfile(const SettingsImage& controller, const Profile& profile,
                            WheelSizes sizes) {
    AppliedProfile applied{controller, {}};
    ProfileErrors& errors = applied.errors;
    const auto apply = [&](const ProfileSetting& setting) {
        try {
            applied.image = ApplyAssignments(applied.image, {Assignment(setting)}, sizes);
        } catch (const UnlistedWheelSize& failure) {
            errors.push_back({setting.line, failure.what(), true});
        } catch (const Failure& failure) {
            errors.push_back({setting.line, failure.what()});
        }
    };
    // As set takes its arguments: the wheel size first, since the circumference's limits follow
    // from it.
    for (const ProfileSetting& setting : profile.settings) {
        if (setting.name == kWheelSizeName) {
            apply(setting);
        }
    }
    for (const ProfileSetting& setting : profile.settings) {
        if (setting.name != kWheelSizeName) {
            apply(setting);
        }
    }

    SettingsImage ordered = applied.image;
    OrderLevelColumns(ordered);
    for (const FieldValue& value : DifferingValues(applied.image, ordered)) {
        const std::string name = FieldValueName(value);
        const auto setting = std::find_if(profile.settings.begin(), profile.settings.end(),
                                          [&](const ProfileSetting& s) { return s.name == name; });
        if (setting != profile.settings.end()) {
            errors.push_back(
                {setting->line, name + ": the level passes before a write would make it " +
                                    std::to_string(Get(ordered, *value.field, value.index)) +
                                    ", as the level below it is higher; a profile must be in "
                                    "order"});
        }
    }
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ProfileError& a, const ProfileError& b) { return a.line < b.line; });
    return applied;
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
    const SettingsImage applied = ApplyProfile(SettingsImage{}, profile, WheelSizes::Any).image;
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

std::vector<ProfileMismatchItem> ProfileMismatches(const Profile& profile,
                                                   const SettingsImage& controller) {
    std::vector<ProfileMismatchItem> items;
    for (const auto& [meantFor, block] :
         {std::pair{&profile.models, &modelName}, std::pair{&profile.hardware, &hardwareVersion}}) {
        if (meantFor->empty()) {
            continue;
        }
        ProfileMismatchItem item{block, QString::fromLatin1(BlockText(controller, *block)), {}};
        for (const std::string& text : *meantFor) {
            item.meantFor.append(Utf8(text));
        }
        if (!item.meantFor.contains(item.held)) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

QString ProfileMismatch(const Profile& profile, const SettingsImage& controller) {
    QStringList reasons;
    for (const ProfileMismatchItem& item : ProfileMismatches(profile, controller)) {
        reasons.append(QStringLiteral("%1 '%2' on the controller, the profile is for %3")
                           .arg(item.block == &modelName ? QStringLiteral("model")
                                                         : QStringLiteral("hardware version"),
                                EscapeControls(item.held),
                                EscapeControls(item.meantFor.join(QStringLiteral(", ")))));
    }
    return reasons.join(QStringLiteral("; "));
}

Profile MakeProfile(const QString& name, const SettingsImage& image, const QStringList& fields) {
    Profile profile;
    profile.name = name.toStdString();
    // The controller's texts are Latin-1, the profile's UTF-8.
    for (auto [list, block] :
         {std::pair{&profile.models, &modelName}, std::pair{&profile.hardware, &hardwareVersion}}) {
        const QString text = Latin1(BlockText(image, *block)).trimmed();
        if (!text.isEmpty() && !text.contains(QLatin1Char(','))) {
            list->push_back(text.toStdString());
        }
    }
    static const QRegularExpression kForm(
        QStringLiteral(R"(^([A-Za-z0-9]+)(?:\[([0-9]{1,3})\])?$)"));
    std::set<std::string> named;
    const auto add = [&](const std::string& key, const std::string& value) {
        if (named.insert(key).second) {
            profile.settings.push_back({0, key, value});
        }
    };
    for (const QString& field : fields) {
        const QRegularExpressionMatch match = kForm.match(field);
        const QString base = match.captured(1);
        if (match.hasMatch() && base == Latin1(std::string(kWheelSizeName)) &&
            match.captured(2).isEmpty()) {
            add(std::string(kWheelSizeName), WheelSizeText(Get(image, wheelSizeCode)));
            continue;
        }
        const auto numeric =
            std::find_if(NumericFields.begin(), NumericFields.end(),
                         [&](const Field& f) { return base == Latin1(std::string(f.name)); });
        if (!match.hasMatch() || numeric == NumericFields.end()) {
            throw Failure(ExitUsage, QStringLiteral("unknown field %1").arg(PrintableName(field)));
        }
        const Field& f = *numeric;
        std::size_t first = 0;
        std::size_t last = f.count;
        if (!match.captured(2).isEmpty()) {
            const int level = match.captured(2).toInt();
            if (f.count == 1 || level < 1 || level > int(f.count)) {
                throw Failure(ExitUsage,
                              QStringLiteral("%1: no such level").arg(PrintableName(field)));
            }
            first = std::size_t(level - 1);
            last = first + 1;
        }
        for (std::size_t i = first; i < last; ++i) {
            const std::uint16_t stored = Get(image, f, i);
            std::string value = std::to_string(stored);
            if (f.name == speedLimit.name) {
                const auto kmh = SpeedLimitKmh(stored);
                value = kmh ? std::to_string(*kmh) : std::string(kNoSpeedLimitText);
            }
            add(FieldValueName({&f, i}), value);
        }
    }
    // What set would refuse, a made profile refuses too; a wheel size outside the list is kept
    // as the file holds it, for check and apply to name.
    const AppliedProfile applied = ApplyProfile(SettingsImage{}, profile, WheelSizes::Any);
    if (!applied.errors.empty()) {
        QStringList reasons;
        for (const ProfileError& e : applied.errors) {
            reasons.append(Utf8(e.message));
        }
        throw Failure(ExitUsage, QStringLiteral("the file's values make no valid profile: %1")
                                     .arg(reasons.join(QStringLiteral("; "))));
    }
    return profile;
}

} // namespace cli
