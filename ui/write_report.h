#pragma once
// What the window tells about a Write All: which controller it goes to and what will change
// there, and afterwards what really happened.
#include "link/write_sequence.h"
#include "settings/settings_image.h"

#include <QString>
#include <QTime>
#include <optional>

namespace ui {

// "model VT-500M, serial number 123, hardware H1, software S2".
QString ControllerIdentity(const settings::SettingsImage& controller);

// The confirmation's details: the controller (when known on this link), a file the window
// shows instead of the controller's settings, and each change against the controller.
// wheelProblem names a wheel-size text that is no number (empty when it is one).
QString WriteConfirmationDetails(const std::optional<settings::SettingsImage>& controller,
                                 const QString& shownFile, const settings::SettingsImage& toWrite,
                                 const QString& wheelProblem);

// One line for the status bar: what the write did.
QString WriteOutcomeStatus(const proto::WriteOutcome& outcome, const QTime& time);

// The warning for a write that did not end as meant; empty when it did.
QString WriteOutcomeWarning(const proto::WriteOutcome& outcome,
                            const settings::SettingsImage& written);

} // namespace ui
