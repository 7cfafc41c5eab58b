#include "ui/write_all.h"

#include "platform/serial_port.h"
#include "platform/widgets/prompts.h"
#include "platform/write_records.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "ui/codecs.h"
#include "ui/language.h"
#include "ui/status_line.h"
#include "ui/write_report.h"
#include "ui_TForm1.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QTime>
#include <QTimer>

using namespace ui;

namespace {

// One pass of the level ordering over a column's fields, each value read as the field holds it;
// only raised fields are set.
void OrderLevels(const std::array<TSpinEdit*, 9>& fields, void (*pass)(std::array<int, 9>&)) {
    std::array<int, 9> levels{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        levels[i] = fields[i]->Value();
    }
    pass(levels);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (levels[i] != fields[i]->Value()) {
            fields[i]->setValue(levels[i]);
        }
    }
}

} // namespace

WriteAll::WriteAll(FormContext& context, const platform::TComm& port)
    : m_context(context), m_port(port), m_run(context.session, context.files) {}

void WriteAll::start() {
    FormContext& c = m_context;
    if (!c.state.settingsRead || !c.writtenBlocksFilled()) {
        c.warn(MessageText(Message::ReadAllFirst, c.state.languageFlag));
        return;
    }
    if (m_run.running()) {
        return;
    }
    // What the confirmation lists and the fields show is what goes out.
    BringIntoRange(c.window);
    if (!c.prompts.confirm(&c.window,
                           MessageText(Message::WriteConfirmQuestion, c.state.languageFlag),
                           details())) {
        return;
    }
    // A wheel size that is no number ends here with its error box, before anything is sent.
    settings::SettingsImage scratch = c.session.image();
    CollectSpeedWheel(c.window, scratch);
    // What the confirmation listed is what goes out.
    const settings::SettingsImage toWrite = PreviewWrite(c.window, c.session.image(), true);
    OrderLevels(LevelFields(c.window, settings::levelSpeedLimit), settings::OrderLevelsDownward);
    OrderLevels(LevelFields(c.window, settings::levelCurrentLimit), settings::OrderLevelsDownward);
    OrderLevels(LevelFields(c.window, settings::levelAcceleration), settings::OrderLevelsUpward);
    QString beforeCopy;
    if (!keepBeforeCopy(beforeCopy)) {
        return;
    }
    const QString unrecorded = m_run.start({.program = {},
                                            .device = m_port.CommName,
                                            .controller = c.controller.value_or(c.session.image()),
                                            .beforeCopy = beforeCopy,
                                            .changes = {},
                                            .profile = c.source.profile,
                                            .profileSha256 = c.source.profileSha256,
                                            .restoring = c.source.restoring},
                                           toWrite, c.ui.VerifyAfterWrite1->isChecked());
    if (!unrecorded.isEmpty()) {
        c.warn(tr("Nothing was written: the write could not be recorded in the write "
                  "history %1.\n%2")
                   .arg(QDir::toNativeSeparators(platform::WriteHistoryPath(c.files)), unrecorded));
        return;
    }
    c.status.say([] { return tr("Writing..."); });
    sendFrames();
    if (!m_run.running()) {
        finish();
    } else {
        // The end of the write and the read-back come with the ticks and the frames.
        c.status.say(
            [] { return tr("The commit was sent; waiting for the controller to confirm it..."); });
    }
}

bool WriteAll::keepBeforeCopy(QString& path) {
    if (!m_context.controller) {
        return true;
    }
    try {
        path = m_run.keepBeforeCopy(*m_context.controller);
    } catch (const settings::SettingsFileError& error) {
        m_context.warn(tr("Nothing was written: the controller's settings could not be "
                          "kept before the write.\n%1")
                           .arg(QString::fromStdString(error.what())));
        return false;
    }
    return true;
}

void WriteAll::sendFrames() {
    QEventLoop loop;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        advance();
        if (!m_run.sending()) {
            loop.quit();
        }
    });
    if (m_run.sending()) {
        pace.start(10);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void WriteAll::advance() {
    if (!m_run.running()) {
        return;
    }
    m_run.advance();
    if (m_run.readingBack() && !m_context.reading) {
        m_context.startRead();
        m_context.status.say([] { return tr("Reading back what was written..."); });
    }
    finish();
}

void WriteAll::finish() {
    if (!m_run.takeFinished()) {
        return;
    }
    using Check = proto::WriteOutcome::Check;
    FormContext& c = m_context;
    const proto::WriteOutcome& outcome = m_run.outcome();
    // Whatever a read-back counted belongs to the write.
    c.session.setReadCounter(0);
    c.endRead();
    if (outcome.commitSent && outcome.check != Check::Differs) {
        // The fields' values went out: the image takes them, and the marks clear.
        c.session.image() = settings::WithWrittenBlocks(c.session.image(), m_run.written());
    }
    const std::optional<settings::SettingsImage> before = c.controller;
    if (outcome.check == Check::Verified || outcome.check == Check::Differs) {
        c.controller = outcome.readBack;
    } else if (outcome.succeeded()) {
        c.controller = c.session.image();
    } else {
        // Sent in part, or committed without a word back: unknown until the next Read All.
        c.forgetController();
        if (!outcome.commitSent) {
            c.state.settingsRead = false;
        }
    }
    // The sheet lists what a confirmed write changed, when what the controller held is known.
    c.changedToday = outcome.succeeded() && before
                         ? std::optional(sheet::ChangedToday{QDateTime::currentDateTime(),
                                                             settings::MakeSheet(*before)})
                         : std::nullopt;
    const QString historyError = m_run.record();
    c.source = {};
    c.status.say([outcome, historyError, time = QTime::currentTime()] {
        const QString status = WriteOutcomeStatus(outcome, time);
        return historyError.isEmpty()
                   ? status
                   : tr("%1 (not recorded in the write history: %2)").arg(status, historyError);
    });
    c.markChanges();
    if (m_closeAfter) {
        m_closeAfter = false;
        if (outcome.succeeded()) {
            QTimer::singleShot(0, &c.window, &QWidget::close);
        }
    }
    const QString warning = WriteOutcomeWarning(outcome, m_run.written());
    if (!warning.isEmpty()) {
        c.warn(warning);
    }
}

QString WriteAll::details() {
    bool wheelUnreadable = false;
    const settings::SettingsImage preview =
        PreviewWrite(m_context.window, m_context.session.image(), true, &wheelUnreadable);
    return WriteConfirmationDetails(m_context.controller, m_context.shownFile, preview,
                                    wheelUnreadable
                                        ? tr("%1: '%2' is not a number")
                                              .arg(CaptionText(settings::wheelSizeCode.caption),
                                                   m_context.ui.rimzise_inch->currentText())
                                        : QString());
}
