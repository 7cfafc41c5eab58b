#pragma once
#include <QString>

namespace platform {

// Where the files that live "beside the program" are kept.
struct UserFiles {
    QString settingsDir; // eBikeSet.ini and language.ini
    QString dataDir;     // the folder that holds tempDir, and the other records of the user's work
    QString tempDir;     // the automatic copies of completed reads: dataDir/Temp
};

// The one place that decides it, for the window, the command-line tool and every other program.
// A program folder the user may write keeps the portable layout: everything in programDir and
// programDir/Temp. Otherwise (an installed copy) the settings move to ~/.config/ebikeset/ and the
// data to ~/.local/share/ebikeset/ (the copies in its Temp/), following XDG_CONFIG_HOME and
// XDG_DATA_HOME; the settings folder is created then, so the first write of a setting finds it.
UserFiles UserFileLocations(const QString& programDir);

} // namespace platform
