#pragma once
// The end of write and apply, once the controller's settings are read: the changes shown, the
// controller's settings kept, the write, its check, the history and the report.
#include "cli/command.h"
#include "cli/report.h"

#include <initializer_list>

namespace cli {

struct WritePlan {
    QString device;
    settings::SettingsImage before;   // the controller's settings, as read
    settings::SettingsImage prepared; // what goes out
    ImageDiff adjusted;               // what the window's rules changed in what was asked for
    // apply: the profile's name; the changes are shown before the write, and none means no
    // write.
    QString profile;
    QString profileSha256; // of the profile's file
    // restore: the copy written back; the changes are shown before the write.
    QString restoring;
};

// Opens the device, waits for the link and reads every setting of the controller.
settings::SettingsImage ReadController(const Arguments& a, Connection& session,
                                       ProgressLine& progress, const QString& device);

// write and restore: a settings file (a decoded argument) to the controller, as Read from file
// and Write All in the window would send it. A file whose texts in the `sameIn` blocks differ
// from the controller's is refused (Failure, ExitUsage), naming each, unless --force. restoring
// says the file is an automatic copy written back. Returns as WriteAndReport does.
int WriteSettingsFile(const Arguments& a, const QString& file,
                      std::initializer_list<const settings::Block*> sameIn, bool restoring);

// Returns the exit code of a write that succeeded or a dry run; throws Failure otherwise.
int WriteAndReport(const Arguments& a, Connection& connection, ProgressLine& progress,
                   const WritePlan& plan);

} // namespace cli
