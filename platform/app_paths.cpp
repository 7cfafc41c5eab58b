#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
// Named here rather than taken from the application name, so the window and ebikeset-cli share
// one folder.
const QString kFolder = QStringLiteral("/ebikeset");
} // namespace

UserFiles UserFileLocations(const QString& programDir) {
    const QFileInfo program(programDir);
    if (program.isDir() && program.isWritable()) {
        return {programDir, programDir, programDir + QStringLiteral("/Temp")};
    }
    const QString data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + kFolder;
    UserFiles files{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        kFolder,
                    data, data + QStringLiteral("/Temp")};
    QDir().mkpath(files.settingsDir); // a failure shows as the first write's own error
    return files;
}

} // namespace platform
