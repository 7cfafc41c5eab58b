// ebikeset-cli profile: check a profile, or make one from a settings file.
#include "cli/command.h"
#include "cli/escape.h"
#include "cli/profile.h"
#include "platform/whole_file.h"

#include <QFileInfo>

namespace cli {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString Texts(const std::vector<std::string>& texts, const char* none) {
    QStringList list;
    for (const std::string& text : texts) {
        list.append(EscapeControls(Utf8(text)));
    }
    return list.isEmpty() ? QLatin1String(none) : list.join(QStringLiteral(", "));
}

int Check(const QString& path) {
    const rules::CheckedProfile parsed = CheckProfile(path);
    if (!parsed.errors.empty()) {
        ProfileFailure(path, parsed.errors);
    }
    const settings::Profile& profile = parsed.profile;
    QStringList names;
    for (const settings::ProfileSetting& setting : profile.settings) {
        names.append(Utf8(setting.name));
    }
    QString lines;
    for (const QString& text : ProfileSettingTexts(profile)) {
        lines += QStringLiteral("  %1\n").arg(EscapeControls(text));
    }
    Print(QStringLiteral("%1: profile '%2' for models %3, hardware %4; sets %5\n%6")
              .arg(Shown(path), EscapeControls(Utf8(profile.name)), Texts(profile.models, "any"),
                   Texts(profile.hardware, "any"), names.join(QStringLiteral(", ")), lines));
    return ExitOk;
}

int Make(const Arguments& a, const QString& path, const QString& file, const QStringList& fields) {
    const bool toOutput = path == kStdin;
    // A hand-written profile (its name, its comments) is replaced only when asked.
    const QString target = QString::fromLocal8Bit(EncodeArgument(path));
    if (!toOutput && !a.options.has("force") && QFileInfo::exists(target)) {
        throw Failure(ExitUsage,
                      QStringLiteral("%1 exists; --force replaces it").arg(PrintableName(path)));
    }
    const QString name = a.options.value("name").value_or(
        toOutput ? QStringLiteral("profile") : QFileInfo(path).completeBaseName());
    const settings::Profile profile = MakeProfile(name, Load(file), fields);
    const QByteArray text = QByteArray::fromStdString(settings::ProfileText(profile));
    if (toOutput) {
        Print(QString::fromUtf8(text));
        return ExitOk;
    }
    if (const QString why = platform::WriteWholeFile(target, text); !why.isEmpty()) {
        throw Failure(ExitUsage, QStringLiteral("%1: %2").arg(PrintableName(path), why));
    }
    Print(QStringLiteral("Wrote %1: sets %2 fields.\n")
              .arg(PrintableName(path))
              .arg(profile.settings.size()));
    return ExitOk;
}

int ProfileCommand(Arguments a) {
    const QString& action = a.positional[0];
    if (action == QLatin1String("check") && a.positional.size() == 2) {
        return Check(a.positional[1]);
    }
    if (action == QLatin1String("make") && a.positional.size() >= 4) {
        return Make(a, a.positional[1], a.positional[2], a.positional.mid(3));
    }
    UsageError(action == QLatin1String("check") || action == QLatin1String("make")
                   ? QStringLiteral("profile %1 takes %2")
                         .arg(action, action == QLatin1String("check")
                                          ? QStringLiteral("one profile")
                                          : QStringLiteral("a profile, a file and at least one "
                                                           "FIELD"))
                   : QStringLiteral("profile check or profile make, not '%1'").arg(action),
               &kProfileCommand);
}

} // namespace

const Command kProfileCommand{
    .name = "profile",
    .run = ProfileCommand,
    .synopsis = "profile check PROFILE\nprofile make PROFILE FILE FIELD... [--name NAME] [--force]",
    .summary = R"(check a profile (settings for many controllers, see apply), or make one
from the settings of a .can file)",
    .help = R"(check: reads a profile (- for standard input) and names every error with its
line: its grammar, fields set does not know or values it would refuse, levels the
level passes would change. A good profile: each setting with its value and unit,
and what it depends on in a bike (a level the level passes raise where the level
below is higher, a circumference outside a bike's wheel size).
make: writes a profile (- for standard output) that sets each FIELD to its value in
FILE, for FILE's model and hardware version; a level column without [N] sets every
level. An existing PROFILE is not replaced unless --force.

A profile is a UTF-8 text file:
  # a comment: a line whose first character is # or ;
  [profile]
  name = EU 25 km/h
  models = VT-500M, VT-750M     (optional: the models it is for)
  hardware = HW-V2.1            (optional: the hardware versions it is for)
  [settings]
  speedLimit = 25
  wheelSize = 27.5
  levelSpeedLimit[9] = 100
Fields are named and take values as set takes them; a field given twice, an unknown
field or section is an error.

  --name NAME      make: the profile's name (default: PROFILE's file name without
                   its extension)
  --force          make: replace PROFILE if it exists
)",
    .options = {{"name", "NAME"}, {"force"}},
    .minimumArguments = 2,
    .maximumArguments = -1,
    .takes = "check PROFILE or make PROFILE FILE FIELD...",
    .inputFiles = 0,
    .port = false,
    .ends = {EndReason::ProfileGoodOrMade, EndReason::BadUsage, EndReason::ProfileErrors,
             EndReason::FileUnreadable, EndReason::FileUnwritable, EndReason::ValueRefused},

};

} // namespace cli
