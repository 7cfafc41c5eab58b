#include "cli/write_flow.h"

#include "cli/escape.h"
#include "cli/writing.h"
#include "platform/app_paths.h"
#include "platform/write_records.h"
#include "settings/fields.h"
#include "sim/simulated_debugger.h"

#include <QCoreApplication>
#include <cstdio>

namespace cli {

namespace {

void CheckSameController(const Arguments& a, const QString& shownFile,
                         const settings::SettingsImage& file,
                         const settings::SettingsImage& controller,
                         std::initializer_list<const settings::Block*> blocks) {
    QStringList differences;
    for (const settings::Block* block : blocks) {
        const QString ours = QString::fromLatin1(settings::BlockText(file, *block));
        const QString theirs = QString::fromLatin1(settings::BlockText(controller, *block));
        if (ours != theirs) {
            differences.append(
                QStringLiteral("%1 '%2' in the file, '%3' on the controller")
                    .arg(QString::fromLatin1(block->name.data(), qsizetype(block->name.size())),
                         EscapeControls(ours), EscapeControls(theirs)));
        }
    }
    if (differences.isEmpty()) {
        return;
    }
    const QString text = QStringLiteral("%1 is for another controller: %2")
                             .arg(shownFile, differences.join(QStringLiteral("; ")));
    if (!a.options.has("force")) {
        throw Failure(ExitUsage, text + QStringLiteral(" (--force writes it all the same)"));
    }
    std::fprintf(stderr, "ebikeset-cli: %s; written as --force asks\n",
                 text.toLocal8Bit().constData());
}

} // namespace

int WriteAndReport(const Arguments& a, Connection& session, ProgressLine& progress,
                   const WritePlan& plan) {
    const QString& device = plan.device;
    const settings::SettingsImage& before = plan.before;
    const settings::SettingsImage& prepared = plan.prepared;
    const ImageDiff& adjusted = plan.adjusted;
    const ImageDiff changes = Diff(before, settings::WithWrittenBlocks(before, prepared));
    const bool dryRun = a.options.has("dry-run");
    const bool asJson = a.options.has("json");
    QJsonObject json{
        {"dryRun", dryRun}, {"adjusted", DiffJson(adjusted)}, {"changes", DiffJson(changes)}};
    platform::InsertJsonPath(json, QStringLiteral("device"), device);
    if (!asJson && !adjusted.values.empty()) {
        Print(QStringLiteral("Adjusted as the window would before writing:\n") +
              DiffText(adjusted));
    }
    if (!plan.profile.isEmpty()) {
        json.insert(QStringLiteral("profile"), plan.profile);
    }
    if (!plan.restoring.isEmpty()) {
        platform::InsertJsonPath(json, QStringLiteral("restore"), plan.restoring);
    }
    if (!plan.profile.isEmpty() || !plan.restoring.isEmpty()) {
        if (!asJson && !dryRun && !changes.equal()) {
            Print(QStringLiteral("Changes on the controller (now, then):\n") + DiffText(changes));
        }
        if (!dryRun && changes.equal()) {
            json.insert(QStringLiteral("written"), false);
            if (asJson) {
                PrintJson(json);
            } else {
                Print(plan.restoring.isEmpty()
                          ? QStringLiteral("The controller holds the profile's settings already; "
                                           "nothing was written.\n")
                          : QStringLiteral("The controller holds the copy's settings already; "
                                           "nothing was written.\n"));
            }
            return ExitOk;
        }
    }
    if (dryRun) {
        if (asJson) {
            PrintJson(json);
        } else {
            Print(changes.equal()
                      ? QStringLiteral("Writing would change nothing on the controller.\n")
                      : QStringLiteral("Writing would change on the controller (now, then):\n") +
                            DiffText(changes));
        }
        return ExitOk;
    }

    // The controller's settings before the write are kept first: no copy, no write.
    const platform::UserFiles files =
        platform::UserFileLocations(QCoreApplication::applicationDirPath());
    const QString beforeCopy = KeepBeforeCopy(files, before);
    platform::InsertJsonPath(json, QStringLiteral("before"), beforeCopy);

    std::optional<platform::WriteJournal> journal =
        BeginJournal(!a.options.has("no-history"), files,
                     {QStringLiteral("ebikeset-cli"), device, before, beforeCopy, changes,
                      plan.profile, plan.profileSha256, plan.restoring});
    const proto::WriteOutcome outcome =
        session.writeAll(prepared, !a.options.has("no-verify"), a.timeout);
    progress.clear();
    if (const QString unrecorded = FinishJournal(journal, outcome, prepared);
        !unrecorded.isEmpty()) {
        std::fprintf(stderr, "ebikeset-cli: %s\n", unrecorded.toLocal8Bit().constData());
    }

    const WriteVerdict verdict = JudgeWrite(outcome, prepared);
    json.insert(QStringLiteral("sent"), platform::SentBlocksJson(outcome));
    json.insert(QStringLiteral("commitSent"), outcome.commitSent);
    json.insert(QStringLiteral("confirmed"), outcome.confirmed);
    json.insert(QStringLiteral("error"), outcome.failure.empty()
                                             ? QJsonValue(QJsonValue::Null)
                                             : QJsonValue(QString::fromStdString(outcome.failure)));
    json.insert(QStringLiteral("verified"),
                verdict.readBack ? QJsonValue(verdict.readBack->equal()) : QJsonValue::Null);
    if (verdict.readBack) {
        json.insert(QStringLiteral("readBack"), DiffJson(*verdict.readBack));
    }
    if (asJson) {
        PrintJson(json);
    } else if (outcome.commitSent) {
        Print((outcome.confirmed ? QStringLiteral("Wrote speedWheelBlock, startupAngleBlock, "
                                                  "assistBlock and systemBlock to %1 and "
                                                  "committed them.\n")
                                 : QStringLiteral("Wrote speedWheelBlock, startupAngleBlock, "
                                                  "assistBlock and systemBlock to %1 and sent "
                                                  "the commit.\n"))
                  .arg(device));
        if (verdict.readBack && verdict.readBack->equal()) {
            Print(QStringLiteral("Read back: the controller holds what was written.\n"));
        } else if (verdict.readBack) {
            Print(QStringLiteral("Read back: the controller holds other values (written, read "
                                 "back):\n") +
                  DiffText(*verdict.readBack));
        }
    }
    if (verdict.exitCode != ExitOk) {
        throw Failure(verdict.exitCode, verdict.why);
    }
    return ExitOk;
}

settings::SettingsImage ReadController(const Arguments& a, Connection& session,
                                       ProgressLine& progress, const QString& device) {
    session.open(device);
    session.waitForLink(a.timeout);
    const settings::SettingsImage controller = session.readAll(a.timeout);
    progress.clear();
    return controller;
}

int WriteSettingsFile(const Arguments& a, const QString& file,
                      std::initializer_list<const settings::Block*> sameIn, bool restoring) {
    const settings::SettingsImage loaded = Load(file);
    const settings::SettingsImage prepared = settings::PrepareWrite(loaded);
    std::unique_ptr<sim::SimulatedDebugger> demo;
    const QString device = DevicePath(a, demo);

    ProgressLine progress;
    Connection session(progress.callback());
    const settings::SettingsImage before = ReadController(a, session, progress, device);
    CheckSameController(a, Shown(file), loaded, before, sameIn);
    return WriteAndReport(a, session, progress,
                          {.device = device,
                           .before = before,
                           .prepared = prepared,
                           .adjusted = Diff(loaded, prepared),
                           .profile = {},
                           .profileSha256 = {},
                           .restoring = restoring ? file : QString()});
}

} // namespace cli
