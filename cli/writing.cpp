#include "cli/writing.h"

#include "cli/escape.h"
#include "platform/write_records.h"
#include "settings/settings_file.h"

namespace cli {

WriteVerdict JudgeWrite(const proto::WriteOutcome& outcome, const settings::SettingsImage& sent) {
    using Check = proto::WriteOutcome::Check;
    const QString failure = QString::fromStdString(outcome.failure);
    if (!outcome.commitSent) {
        const QString sentText = QString::fromStdString(proto::SentBlocksText(outcome));
        return {ExitLink,
                sentText.isEmpty()
                    ? failure + QStringLiteral("; nothing was sent")
                    : QStringLiteral("%1; sent before that: %2; the commit was not sent")
                          .arg(failure, sentText),
                std::nullopt};
    }
    if (outcome.check == Check::NotAsked) {
        return {};
    }
    if (outcome.check == Check::NotDone) {
        return {ExitUnchecked,
                QStringLiteral("the blocks were sent and committed; only the check failed: %1")
                    .arg(failure),
                std::nullopt};
    }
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
        throw Failure(ExitUsage,
                      QStringLiteral("nothing written: the controller's settings could not be "
                                     "kept before the write: %1")
                          .arg(PrintableName(QString::fromStdString(error.what()))));
    }
}

} // namespace cli
