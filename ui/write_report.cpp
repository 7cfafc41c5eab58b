#include "ui/write_report.h"

#include "settings/compare.h"
#include "settings/fields.h"
#include "ui/language.h"

#include <QCoreApplication>
#include <QStringList>

namespace ui {

// The context of the texts below in the translation file.
struct WriteReport {
    Q_DECLARE_TR_FUNCTIONS(WriteReport)
};

namespace {

QString Latin1(const std::string& text) {
    QString shown = QString::fromLatin1(text);
    // Controller texts are bytes: control characters would garble the box.
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control) {
            c = QChar(0xFFFD);
        }
    }
    return shown;
}

QString Why(const proto::WriteOutcome& outcome) {
    return QString::fromStdString(outcome.failure);
}

} // namespace

QString ControllerIdentity(const settings::SettingsImage& controller) {
    const auto text = [&](const settings::Block& block) {
        return Latin1(settings::BlockText(controller, block));
    };
    return WriteReport::tr("model %1, serial number %2, hardware %3, software %4")
        .arg(text(settings::modelName), text(settings::serialNumber),
             text(settings::hardwareVersion), text(settings::softwareVersion));
}

QString WriteConfirmationDetails(const std::optional<settings::SettingsImage>& controller,
                                 const QString& shownFile, const settings::SettingsImage& toWrite,
                                 const QString& wheelProblem) {
    QStringList lines;
    if (controller) {
        lines << WriteReport::tr("Controller: %1").arg(ControllerIdentity(*controller));
    } else {
        lines << WriteReport::tr("This controller's settings are not known: nothing was read from "
                                 "it since the port was opened or the link last dropped, so what "
                                 "will change on it cannot be listed.");
    }
    if (!shownFile.isEmpty()) {
        lines << WriteReport::tr("The window shows the file %1, not the settings read from this "
                                 "controller.")
                     .arg(shownFile);
    }
    if (controller) {
        const settings::ImageDifference changes =
            settings::CompareImages(*controller, settings::WithWrittenBlocks(*controller, toWrite));
        for (const settings::Difference& d : changes.values) {
            lines << QStringLiteral("%1: %2 \u2192 %3")
                         .arg(DifferenceCaption(d), Latin1(d.oldText), Latin1(d.newText));
        }
        if (changes.values.empty() && wheelProblem.isEmpty()) {
            lines << WriteReport::tr("No setting changes.");
        }
    }
    if (!wheelProblem.isEmpty()) {
        lines << wheelProblem;
    }
    return lines.join(QLatin1Char('\n'));
}

QString WriteOutcomeStatus(const proto::WriteOutcome& outcome, const QTime& time) {
    using Check = proto::WriteOutcome::Check;
    const QString at = time.toString(QStringLiteral("hh:mm:ss"));
    if (!outcome.commitSent) {
        const QString sent = QString::fromStdString(proto::SentBlocksText(outcome));
        return WriteReport::tr("Write All stopped at %1: %2; %3; the commit was not sent. The "
                               "controller's settings are not known until the next Read All.")
            .arg(at, Why(outcome),
                 sent.isEmpty() ? WriteReport::tr("nothing was sent")
                                : WriteReport::tr("sent: %1").arg(sent));
    }
    const QString written =
        WriteReport::tr("%n blocks written and committed at %1", nullptr, int(outcome.sent.size()))
            .arg(at);
    switch (outcome.check) {
    case Check::NotAsked:
        return written;
    case Check::Verified:
        return WriteReport::tr("Verified");
    case Check::Differs:
        return WriteReport::tr("Verification failed");
    case Check::NotDone:
        break;
    }
    if (!outcome.confirmed) {
        return WriteReport::tr("%n blocks and the commit sent at %1; the controller did not "
                               "confirm it: %2",
                               nullptr, int(outcome.sent.size()))
            .arg(at, Why(outcome));
    }
    return WriteReport::tr("%1, not verified: %2").arg(written, Why(outcome));
}

QString WriteOutcomeWarning(const proto::WriteOutcome& outcome,
                            const settings::SettingsImage& written) {
    using Check = proto::WriteOutcome::Check;
    if (!outcome.commitSent) {
        return WriteOutcomeStatus(outcome, QTime::currentTime());
    }
    if (outcome.check == Check::NotDone) {
        return (outcome.confirmed
                    ? WriteReport::tr("The controller confirmed the commit, but the read-back did "
                                      "not come, so whether it took the settings is not known: %1")
                    : WriteReport::tr("The commit was sent; the controller did not confirm it, so "
                                      "whether it took the settings is not known: %1"))
            .arg(Why(outcome));
    }
    if (outcome.check != Check::Differs) {
        return {};
    }
    std::vector<settings::FieldValue> writable;
    for (const settings::FieldValue& v : settings::EveryFieldValue()) {
        if (settings::IsWritableObject(v.field->block->objectId)) {
            writable.push_back(v);
        }
    }
    QStringList lines;
    for (const settings::FieldValue& v :
         settings::DifferingValues(written, outcome.readBack, writable)) {
        lines << WriteReport::tr("%1: written %2, read back %3")
                     .arg(FieldValueCaption(v))
                     .arg(settings::Get(written, *v.field, v.index))
                     .arg(settings::Get(outcome.readBack, *v.field, v.index));
    }
    if (lines.isEmpty()) {
        lines << WriteReport::tr("bytes no field shows");
    }
    return WriteReport::tr("The controller holds other values than were written:\n") +
           lines.join(QLatin1Char('\n'));
}

} // namespace ui
