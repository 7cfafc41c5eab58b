/*
 * Guards a write on both sides: the copy and the journal entry come before the first frame and
 * stop the write by throwing Failure, while what happens afterwards is only reported. JudgeWrite
 * returns its result as a verdict and FinishJournal returns a warning text, since frames may
 * already be out by then. The journal travels from BeginJournal to FinishJournal as an optional,
 * and its absence means no history is kept.
 */
#include "cli/writing.h"

#include "cli/escape.h"
#include "platform/write_records.h"
#include "settings/settings_file.h"

namespace cli {

WriteVerdict JudgeWrite(const proto::WriteOutcome& outcome, const settings::SettingsImage& sent) {
    using Check = proto::WriteOutcome::Check;
    const QString failure = QString::fromStdString(outcome.failure);
    // Tested before the check, so a write that never reached its commit ends as ExitLink whatever
    // the check field holds.
    if (!outcome.commitSent) {
        const QString sentText = QString::fromStdString(proto::SentBlocksText(outcome));
        // The two-argument arg() fills both places in one pass, so a "%2" inside the failure text
        // is not taken for a place marker.
        return {ExitLink,
                sentText.isEmpty()
                    ? failure + QStringLiteral("; nothing was sent")
                    : QStringLiteral("%1; sent before that: %2; the commit was not sent")
                          .arg(failure, sentText),
                std::nullopt};
    }
    // The default verdict: ExitOk without a diff, which tells an unchecked success from a checked
    // one.
    if (outcome.check == Check::NotAsked) {
        return {};
    }
    if (outcome.check == Check::NotDone) {
        // Whether the commit was confirmed changes only the wording; the exit code is
        // ExitUnchecked either way.
        return {ExitUnchecked,
                (outcome.confirmed ? QStringLiteral("the commit was sent and confirmed; only the "
                                                    "read-back failed: %1")
                                   : QStringLiteral("the commit was sent; the controller did not "
                                                    "confirm it: %1"))
                    .arg(failure),
                std::nullopt};
    }
    // The left side is made from the read-back and the sent image together, not from the sent
    // image alone.
    ImageDiff readBack =
        Diff(settings::WithWrittenBlocks(outcome.readBack, sent), outcome.readBack);
    if (readBack.equal()) {
        return {ExitOk, {}, std::move(readBack)};
    }
    return {ExitVerify,
            QStringLiteral("verification failed: the controller did not take everything that "
                           "was written"),
            std::move(readBack)};
}

QString KeepBeforeCopy(const platform::UserFiles& files, const settings::SettingsImage& before) {
    try {
        return platform::SaveAutomaticCopy(files.tempDir, before);
    } catch (const settings::SettingsFileError& error) {
        // Only SettingsFileError becomes a Failure here; an exception of another type passes
        // through as it is.
        throw Failure(ExitUsage,
                      QStringLiteral("nothing written: the controller's settings could not be "
                                     "kept before the write: %1")
                          .arg(PrintableName(QString::fromStdString(error.what()))));
    }
}

std::optional<platform::WriteJournal> BeginJournal(bool keepHistory,
                                                   const platform::UserFiles& files,
                                                   const platform::WriteIntent& intent) {
    if (!keepHistory) {
        return std::nullopt;
    }
    platform::WriteJournal journal(platform::WriteHistoryPath(files));
    const QString error = journal.begin(intent);
    if (!error.isEmpty()) {
        throw Failure(ExitUsage, QStringLiteral("nothing written: the write could not be recorded "
                                                "in %1: %2 (--no-history writes without a record)")
                                     .arg(PrintableName(journal.path()), error));
    }
    return journal;
}

QString FinishJournal(std::optional<platform::WriteJournal>& journal,
                      const proto::WriteOutcome& outcome, const settings::SettingsImage& written) {
    if (!journal) {
        return {};
    }
    // A failed record is returned, not thrown: the write is over, so there is nothing left to
    // stop.
    const QString error = journal->finish(outcome, written);
    return error.isEmpty() ? QString()
                           : QStringLiteral("how the write ended is not recorded in %1: %2")
                                 .arg(PrintableName(journal->path()), error);
}

} // namespace cli
