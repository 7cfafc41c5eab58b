#pragma once
// Why the tool ends with each exit code, reason by reason. Each command names the reasons it ends
// for; its --help and the tool's list are made from them, and the README and the manual page are
// checked against the tool's.
#include "cli/connection.h"

#include <QString>

#include <span>
#include <vector>

namespace cli {

enum class EndReason {
    Done,
    FilesEqual,
    EveryFileListed,
    NoSettingChanged,
    NoWriteRecorded,
    ProfileGoodOrMade,
    WrittenAlike,
    NoVerifyNotReadBack,
    DryRunNothingSent,
    StationNoBikeFailed,
    FilesDiffer,
    BadUsage,
    FileUnreadable,
    FileLocked,
    FileUnwritable,
    OthersListed,
    StdoutUnwritable,
    ValueRefused,
    ProfileErrors,
    OtherModel,
    OtherController,
    NoSuchWrite,
    NotRecorded,
    PortNotOpened,
    NoStatus,
    NotLinked,
    WriteIncomplete,
    Unplugged,
    ReadBackDiffers,
    Unconfirmed,
};

// How the command's reasons for each code read: "  N  reason; reason", wrapped.
QString CommandExitCodes(const std::vector<EndReason>& reasons);

struct Command;

// The tool's list: every code with every command's reasons, those that only some commands end
// for after their names.
QString ToolExitCodes(std::span<const Command* const> commands);

} // namespace cli
