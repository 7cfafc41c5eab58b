/*
 * Loads a profile's bytes, checks them, sets them on an image, and builds a profile from an image.
 * The shared path is ApplyProfile, which turns each setting into a "name=value" assignment for
 * ApplyAssignments and gathers the refusals. CheckProfile and MakeProfile run that path on a blank
 * image just for its errors. Problems are returned as InputError values with the line they belong
 * to, so a caller must look at the errors before using the result.
 */
#include "rules/profile.h"

#include "settings/compare.h"
#include "settings/fields.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

using namespace settings;

namespace rules {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void SortByLine(InputErrors& errors) {
    std::stable_sort(errors.begin(), errors.end(),
                     [](const InputError& a, const InputError& b) { return a.line < b.line; });
}

} // namespace

// Looks at the file's kind before opening it, so a directory or a pipe is refused without a read
// that could block. The status call follows symbolic links, so a link to a regular file is
// accepted.
ProfileFile ReadProfileFile(const QByteArray& path) {
    ProfileFile file;
    const auto fail = [&](InputProblem problem, const QStringList& values = {}) {
        file.error = InputError{problem, values, 0, {}};
        return file;
    };
    const std::filesystem::path name(path.toStdString());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    if (error) {
        return fail(InputProblem::FileUnreadable, {QString::fromLocal8Bit(error.message())});
    }
    if (!std::filesystem::is_regular_file(status)) {
        return fail(InputProblem::NotARegularFile);
    }
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) {
        return fail(InputProblem::FileUnreadable, {QString::fromLocal8Bit(std::strerror(errno))});
    }
    // One byte past the limit is enough to know a file is too large, whatever its size was.
    file.text.resize(kLargestProfile + 1);
    // Reaching the end of a shorter file sets the stream's fail bit too, so only bad() is taken as
    // a read error.
    in.read(file.text.data(), std::streamsize(file.text.size()));
    if (in.bad()) {
        return fail(InputProblem::FileUnreadable, {QString::fromLocal8Bit(std::strerror(EIO))});
    }
    // Cuts the buffer to the bytes that arrived. A count of 65537 means that the file passes the
    // limit of 65536.
    file.text.resize(std::size_t(in.gcount()));
    if (file.text.size() > kLargestProfile) {
        return fail(InputProblem::FileTooLarge, {QString::number(kLargestProfile / 1024)});
    }
    return file;
}

QString Sha256Hex(std::string_view text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// Settings the parser returned are still applied when other lines had grammar errors, so both
// kinds come out of one call. Grammar errors are put in first and therefore lead where both kinds
// share a line.
CheckedProfile CheckProfile(std::string_view text, WheelSizes sizes) {
    const ParsedProfile parsed = ParseProfile(text);
    CheckedProfile checked{parsed.profile, {}};
    for (const ProfileError& e : parsed.errors) {
        QStringList values;
        for (const std::string& value : e.values) {
            values.append(Utf8(value));
        }
        checked.errors.push_back({e.problem, values, e.line, {}});
    }
    AppliedProfile applied = ApplyProfile(SettingsImage{}, parsed.profile, sizes);
    checked.errors.insert(checked.errors.end(), applied.errors.begin(), applied.errors.end());
    SortByLine(checked.errors);
    return checked;
}

AppliedProfile ApplyProfile(const SettingsImage& controller, const Profile& profile,
                            WheelSizes sizes) {
    // Each accepted setting builds on the image left by the one before it. A refused one leaves
    // that image as it was, since the image returned beside an error is unusable.
    AppliedProfile applied{controller, {}};
    const auto apply = [&](const ProfileSetting& setting) {
        Edited edited = ApplyAssignments(
            applied.image, {Utf8(setting.name) + QLatin1Char('=') + Utf8(setting.value)}, sizes);
        if (edited.error) {
            edited.error->line = setting.line;
            applied.errors.push_back(*edited.error);
        } else {
            applied.image = edited.image;
        }
    };
    // The wheel size first, since the circumference's limits follow from it.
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

    // The level passes run on a copy, and a level they change is an error only if the profile
    // names it. With levelSpeedLimit[3]=60 and levelSpeedLimit[4]=50 the pass raises level 4 to
    // 60, so the line of level 4 is reported with 60 as its value. If the 50 came from the
    // controller instead, nothing is reported.
    SettingsImage ordered = applied.image;
    OrderLevelColumns(ordered);
    for (const FieldValue& value : DifferingValues(applied.image, ordered)) {
        const std::string name = FieldValueName(value);
        const auto setting = std::find_if(profile.settings.begin(), profile.settings.end(),
                                          [&](const ProfileSetting& s) { return s.name == name; });
        if (setting != profile.settings.end()) {
            applied.errors.push_back({InputProblem::OutOfOrder,
                                      {QString::number(Get(ordered, *value.field, value.index))},
                                      setting->line,
                                      Utf8(name)});
        }
    }
    SortByLine(applied.errors);
    return applied;
}

// The empty check is needed because all_of is true for an empty list, and no errors must not count
// as something to force.
bool OnlyUnlistedWheelSizes(const InputErrors& errors) {
    return !errors.empty() && std::all_of(errors.begin(), errors.end(), [](const InputError& e) {
        return e.problem == InputProblem::UnlistedWheelSize;
    });
}

std::vector<ProfileMismatch> ProfileMismatches(const Profile& profile,
                                               const SettingsImage& controller) {
    std::vector<ProfileMismatch> items;
    // Both sides are compared as QString, so a Latin-1 byte 0xE9 from the controller equals the
    // two-byte UTF-8 form in the profile. The match is exact and case-sensitive, and one equal
    // text in the list is enough.
    for (const auto& [meantFor, block] :
         {std::pair{&profile.models, &modelName}, std::pair{&profile.hardware, &hardwareVersion}}) {
        if (meantFor->empty()) {
            continue;
        }
        ProfileMismatch item{block, Latin1(BlockText(controller, *block)), {}};
        for (const std::string& text : *meantFor) {
            item.meantFor.append(Utf8(text));
        }
        if (!item.meantFor.contains(item.held)) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

MadeProfile MakeProfile(const QString& name, const SettingsImage& image,
                        const QStringList& fields) {
    MadeProfile made;
    Profile& profile = made.profile;
    profile.name = name.toStdString();
    // The controller's texts are Latin-1, the profile's UTF-8.
    for (auto [list, block] :
         {std::pair{&profile.models, &modelName}, std::pair{&profile.hardware, &hardwareVersion}}) {
        const QString text = Latin1(BlockText(image, *block)).trimmed();
        // A text that is blank or holds a comma is not added. The list then stays empty, which
        // ProfileMismatches takes as no restriction.
        if (!text.isEmpty() && !text.contains(QLatin1Char(','))) {
            list->push_back(text.toStdString());
        }
    }
    // Group 1 is the field name and group 2 the level, empty when no brackets are given. At most
    // three digits keep toInt from overflowing.
    static const QRegularExpression kForm(
        QStringLiteral(R"(^([A-Za-z0-9]+)(?:\[([0-9]{1,3})\])?$)"));
    std::set<std::string> named;
    const auto add = [&](const std::string& key, const std::string& value) {
        // The first mention of a key wins, so asking for levelSpeedLimit and levelSpeedLimit[3]
        // writes level 3 once.
        if (named.insert(key).second) {
            profile.settings.push_back({0, key, value});
        }
    };
    for (const QString& field : fields) {
        const QRegularExpressionMatch match = kForm.match(field);
        const QString base = match.captured(1);
        // The wheel size goes into a profile as its text and not as the stored code, so it is
        // handled before the numeric fields.
        if (match.hasMatch() && base == Latin1(kWheelSizeName) && match.captured(2).isEmpty()) {
            add(std::string(kWheelSizeName), WheelSizeText(Get(image, wheelSizeCode)));
            continue;
        }
        const auto numeric = std::find_if(NumericFields.begin(), NumericFields.end(),
                                          [&](const Field& f) { return base == Latin1(f.name); });
        if (!match.hasMatch() || numeric == NumericFields.end()) {
            made.errors.push_back({InputProblem::UnknownField, {field, QString()}, 0, {}});
            continue;
        }
        const Field& f = *numeric;
        // Half-open range of zero-based indexes: without a level it runs over the whole column,
        // while [3] gives first 2 and last 3.
        std::size_t first = 0;
        std::size_t last = f.count;
        if (!match.captured(2).isEmpty()) {
            const int level = match.captured(2).toInt();
            // A field with a single value takes no level at all, not even [1].
            if (f.count == 1 || level < 1 || level > int(f.count)) {
                made.errors.push_back({InputProblem::NotALevel, {field}, 0, {}});
                continue;
            }
            first = std::size_t(level - 1);
            last = first + 1;
        }
        for (std::size_t i = first; i < last; ++i) {
            const std::uint16_t stored = Get(image, f, i);
            std::string value = std::to_string(stored);
            // The speed limit has to be written in the form ApplyAssignments reads, or the check
            // at the end would refuse it.
            if (f.name == speedLimit.name) {
                const auto kmh = SpeedLimitKmh(stored);
                value = kmh ? std::to_string(*kmh) : std::string(kNoSpeedLimitText);
            }
            add(FieldValueName({&f, i}), value);
        }
    }
    if (!made.errors.empty()) {
        return made;
    }
    // What an assignment would refuse, a made profile refuses too; a wheel size outside the
    // list is kept as the image holds it, for check and apply to name.
    made.errors = ApplyProfile(SettingsImage{}, profile, WheelSizes::Any).errors;
    return made;
}

} // namespace rules
