// ebikeset-cli list: the settings files of a folder, or the automatic copies.
#include "cli/command.h"
#include "cli/escape.h"
#include "cli/listing.h"
#include "cli/output.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace cli {

namespace {

// Where the window keeps its automatic copies.
QString AutomaticCopiesFolder() {
    return platform::UserFileLocations(QCoreApplication::applicationDirPath()).tempDir;
}

int List(Arguments a) {
    if (a.positional.contains(kStdin)) {
        UsageError(QStringLiteral("list reads files and folders by name, not standard input"),
                   &kListCommand);
    }
    std::vector<std::string> paths;
    for (const QString& name : a.positional) {
        paths.push_back(Bytes(name));
    }
    a.positional = {}; // 10^5 names given are held once, as bytes
    const QString automatic = paths.empty() ? AutomaticCopiesFolder() : QString();
    if (!automatic.isEmpty()) {
        if (!QDir(automatic).exists()) {
            std::fprintf(stderr, "ebikeset-cli: no automatic copies yet: %s does not exist\n",
                         automatic.toLocal8Bit().constData());
            return ExitOk;
        }
        paths.push_back(QFile::encodeName(automatic).toStdString());
    }
    const Listing listing = ListSettingsFiles(std::move(paths));
    if (!automatic.isEmpty() && listing.files.empty() && listing.errors.empty()) {
        std::fprintf(stderr, "ebikeset-cli: no automatic copies yet in %s\n",
                     automatic.toLocal8Bit().constData());
    }
    WriteList(listing.files, a.options.has("json"));
    FlushOut();
    for (const settings::ListingError& error : listing.errors) {
        std::fprintf(stderr, "ebikeset-cli: %s: %s\n", PrintableName(error.path).c_str(),
                     error.reason.c_str());
    }
    return listing.errors.empty() ? ExitOk : ExitUsage;
}

} // namespace

const Command kListCommand{
    .name = "list",
    .run = List,
    .synopsis = "list [DIR|FILE...] [--json]",
    .summary = R"(time, model, serial number, hardware and software version and path of each
settings file, newest first (default: the automatic copies))",
    .help = R"(One line per settings file: time, model name, serial number, hardware and software
version, path; newest first. A DIR gives its *.can files. Without arguments: the
automatic copies in the window's Temp/ folder (none yet is said on standard error).
The time is the one in an automatic copy's name, else the time of the file's last
change. Files that cannot be read are named on standard error (exit 2); the others are
listed all the same.

  --json           one JSON object per line: time, modelName, serialNumber,
                   hardwareVersion, softwareVersion, path (and path_bytes, in
                   hexadecimal, for a path that is not UTF-8)
)",
    .options = {{"json"}},
    .minimumArguments = 0,
    .maximumArguments = -1,
    .takes = "files and folders",
    .inputFiles = 0,
    .port = false,
    .ends = {EndReason::EveryFileListed, EndReason::BadUsage, EndReason::FileUnreadable,
             EndReason::OthersListed, EndReason::StdoutUnwritable},

};

} // namespace cli
