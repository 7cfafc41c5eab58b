#pragma once
// What a write to a controller means for the user, the same for write, apply and the station.
#include "cli/connection.h"
#include "cli/report.h"
#include "link/write_sequence.h"
#include "platform/app_paths.h"
#include "platform/write_records.h"
#include "settings/settings_image.h"

#include <QString>
#include <optional>

namespace cli {

// The exit code of a write and why it failed, as write reports it: 3 when the commit was not
// sent, 5 when only the check after it failed, 4 when the read-back differs.
struct WriteVerdict {
    int exitCode = ExitOk;
    QString why;                       // empty when done
    std::optional<ImageDiff> readBack; // written against read back, when read back
};
WriteVerdict JudgeWrite(const proto::WriteOutcome& outcome, const settings::SettingsImage& sent);

// Keeps the controller's settings as an automatic copy before a write and returns its path.
// Throws Failure (ExitUsage): no copy, no write.
QString KeepBeforeCopy(const platform::UserFiles& files, const settings::SettingsImage& before);

// The history's record of a write, begun before the first frame goes out; none when the user
// keeps no history. Throws Failure (ExitUsage) when the intent cannot be recorded: no record,
// no write.
std::optional<platform::WriteJournal> BeginJournal(bool keepHistory,
                                                   const platform::UserFiles& files,
                                                   const platform::WriteIntent& intent);
// Records how the write of `written` ended; returns what to warn of when that failed, else an
// empty text.
QString FinishJournal(std::optional<platform::WriteJournal>& journal,
                      const proto::WriteOutcome& outcome, const settings::SettingsImage& written);

} // namespace cli
