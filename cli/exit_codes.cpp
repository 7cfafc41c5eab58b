#include "cli/exit_codes.h"

#include "cli/command.h"

#include <QStringList>

#include <algorithm>

using namespace cli;

namespace {

enum class Scope {
    General, // in the tool's list as it stands
    Named,   // in the tool's list after the commands that end for it
    Detail,  // in the command's own help only
};

struct Row {
    EndReason reason;
    ExitCode code;
    Scope scope;
    const char* text;
};

// In the order the lists show them.
const Row kRows[] = {
    {EndReason::Done, ExitOk, Scope::General, "done"},
    {EndReason::FilesEqual, ExitOk, Scope::Named, "the files are equal"},
    {EndReason::EveryFileListed, ExitOk, Scope::Detail, "every file listed"},
    {EndReason::NoSettingChanged, ExitOk, Scope::Detail, "also when no setting changed"},
    {EndReason::NoWriteRecorded, ExitOk, Scope::Detail, "also when no write is recorded"},
    {EndReason::ProfileGoodOrMade, ExitOk, Scope::Detail, "the profile is good, or made"},
    {EndReason::WrittenAlike, ExitOk, Scope::Detail, "written, committed and read back alike"},
    {EndReason::NoVerifyNotReadBack, ExitOk, Scope::Detail, "--no-verify: not read back"},
    {EndReason::DryRunNothingSent, ExitOk, Scope::Detail, "--dry-run: nothing sent"},
    {EndReason::StationNoBikeFailed, ExitOk, Scope::Detail,
     "--station: no bike failed, every report line and sheet written"},
    {EndReason::FilesDiffer, ExitDifferent, Scope::Named, "the files differ"},
    {EndReason::BadUsage, ExitUsage, Scope::General, "bad usage"},
    {EndReason::FileUnreadable, ExitUsage, Scope::General,
     "a file that cannot be read or is no settings file"},
    {EndReason::FileLocked, ExitUsage, Scope::Named, "a file another program keeps locked"},
    {EndReason::FileUnwritable, ExitUsage, Scope::Named, "a file that cannot be written"},
    {EndReason::OthersListed, ExitUsage, Scope::Detail, "the other files are listed all the same"},
    {EndReason::StdoutUnwritable, ExitUsage, Scope::General,
     "standard output that cannot be written"},
    {EndReason::ValueRefused, ExitUsage, Scope::Named, "a value a field does not take"},
    {EndReason::ProfileErrors, ExitUsage, Scope::Named, "a profile with errors"},
    {EndReason::OtherModel, ExitUsage, Scope::Named,
     "a file or profile for another model or hardware version"},
    {EndReason::OtherController, ExitUsage, Scope::Named,
     "a copy of another serial number or model"},
    {EndReason::NoSuchWrite, ExitUsage, Scope::Named, "no such write in the history"},
    {EndReason::NotRecorded, ExitUsage, Scope::Named,
     "a write that cannot be recorded in the history (nothing sent)"},
    {EndReason::PortNotOpened, ExitLink, Scope::General, "the port cannot be opened"},
    {EndReason::NoStatus, ExitLink, Scope::General, "no status from the debugger"},
    {EndReason::NotLinked, ExitLink, Scope::Named,
     "debugger not linked, controller off line, read incomplete"},
    {EndReason::WriteIncomplete, ExitLink, Scope::Named, "write incomplete"},
    {EndReason::Unplugged, ExitLink, Scope::General, "adapter unplugged"},
    {EndReason::ReadBackDiffers, ExitVerify, Scope::Named,
     "the read-back differs from what was written"},
    {EndReason::Unconfirmed, ExitUnchecked, Scope::Named,
     "the commit was sent, but the controller did not confirm it or the read-back did not "
     "come (link lost, no status, read-back incomplete)"},
};

constexpr int kCodes = ExitUnchecked + 1;
constexpr qsizetype kCodeLineWidth = 88;

bool Lists(const std::vector<EndReason>& reasons, EndReason reason) {
    return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

// "  N  text", continued under the text from the sixth column.
QString CodeLine(int code, const QStringList& parts) {
    QString text = QStringLiteral("  %1  ").arg(code);
    qsizetype lineStart = 0;
    const QStringList words = parts.join(QStringLiteral("; ")).split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && text.size() - lineStart + 1 + words[i].size() > kCodeLineWidth) {
            text += QLatin1Char('\n');
            lineStart = text.size();
            text += QStringLiteral("     ");
        } else if (i > 0) {
            text += QLatin1Char(' ');
        }
        text += words[i];
    }
    return text + QLatin1Char('\n');
}

// Every code that has a reason, each with its reasons in the table's order; partOf gives how a
// reason reads there, empty where it does not stand.
template <class PartOf> QString CodeLines(const PartOf& partOf) {
    QString text;
    for (int code = 0; code < kCodes; ++code) {
        QStringList parts;
        for (const Row& row : kRows) {
            if (row.code == code) {
                if (const QString part = partOf(row); !part.isEmpty()) {
                    parts << part;
                }
            }
        }
        if (!parts.isEmpty()) {
            text += CodeLine(code, parts);
        }
    }
    return text;
}

} // namespace

QString cli::CommandExitCodes(const std::vector<EndReason>& reasons) {
    return CodeLines([&](const Row& row) {
        return Lists(reasons, row.reason) ? QString::fromLatin1(row.text) : QString();
    });
}

QString cli::ToolExitCodes(std::span<const Command* const> commands) {
    return CodeLines([&](const Row& row) {
        QStringList names;
        for (const Command* command : commands) {
            if (Lists(command->ends, row.reason)) {
                names << QString::fromLatin1(command->name);
            }
        }
        if (names.isEmpty() || row.scope == Scope::Detail) {
            return QString();
        }
        return row.scope == Scope::General
                   ? QString::fromLatin1(row.text)
                   : QStringLiteral("%1: %2").arg(names.join(QStringLiteral(", ")),
                                                  QString::fromLatin1(row.text));
    });
}
