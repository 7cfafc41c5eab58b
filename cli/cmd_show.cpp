// ebikeset-cli show: every setting of a settings file.
#include "cli/command.h"
#include "cli/output.h"
#include "cli/report.h"
#include "cli/sheet.h"
#include "platform/app_paths.h"
#include "portconfig/port_settings.h"
#include "settings/sheet.h"

#include <QCoreApplication>
#include <QDate>

namespace cli {

namespace {

int Show(Arguments a) {
    const settings::SettingsImage image = Load(a.positional[0]);
    if (a.format) {
        const SheetHeading heading{
            portconfig::ReadShopName(
                platform::UserFileLocations(QCoreApplication::applicationDirPath()).settingsDir),
            QDate::currentDate()};
        const settings::Sheet sheet = settings::MakeSheet(image);
        WriteOut(*a.format == QLatin1String("csv") ? SheetCsv(sheet, heading)
                                                   : SheetHtml(sheet, heading));
    } else if (a.json) {
        PrintJson(ShowJson(image));
    } else {
        Print(ShowText(image));
    }
    return ExitOk;
}

} // namespace

const Command kShowCommand{
    .name = "show",
    .run = Show,
    .synopsis = "show FILE [--json | --format csv|html]",
    .summary = R"(every setting of a .can file with its meaning and unit)",
    .help = R"(Shows every setting of a .can file with its meaning and unit; --json gives one object
keyed by the field names, numbers as stored. --format gives the window's settings sheet
(shop from ShopName in [Options] of eBikeSet.ini, today's date, the controller's texts,
every setting as caption, value and unit) as UTF-8 CSV or an HTML page.

  --json           the settings as JSON
  --format FORMAT  the settings sheet as csv or html
)",
    .options = {{"json"}, {"format", "FORMAT"}},
    .minimumArguments = 1,
    .maximumArguments = 1,
    .takes = "1 file name",
    .inputFiles = -1,
    .port = false,
    .exitCodes = R"(  0  done
  2  bad usage, a file that cannot be read or is no settings file, standard output
     that cannot be written
)",
};

} // namespace cli
