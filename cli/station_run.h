#pragma once
#include "cli/command.h"
#include "settings/profile.h"

namespace cli {

// apply --station: serves the adapters until interrupted, then prints the summary. Returns the
// worst exit code a bike had, 0 when none failed.
int RunStation(const Arguments& a, const settings::Profile& profile, const QString& sha256);

} // namespace cli
