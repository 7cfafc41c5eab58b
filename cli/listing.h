#pragma once
#include "settings/listing.h"

#include <string>
#include <vector>

namespace cli {

using settings::ListedFile;
using settings::Listing;
using settings::ListSettingsFiles;

// Writes the files to standard output as it goes, a piece at a time. Text: one line per file
// (time, model, serial number, hardware and software version, path), the columns aligned,
// texts and names escaped for the terminal. JSON: one object per line.
void WriteList(const std::vector<ListedFile>& files, bool json);

} // namespace cli
