#pragma once
#include "settings/listing.h"

#include <string>
#include <vector>

namespace cli {

using settings::ListedFile;
using settings::Listing;
using settings::ListSettingsFiles;

// One line per file: time, model, serial number, hardware and software version, path; texts
// and names escaped for the terminal.
std::string ListText(const std::vector<ListedFile>& files);
// One JSON object per line.
std::string ListJson(const std::vector<ListedFile>& files);

} // namespace cli
