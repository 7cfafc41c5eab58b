// ebikeset-cli show: every setting of a settings file.
#include "cli/command.h"
#include "cli/escape.h"
#include "cli/output.h"
#include "cli/report.h"
#include "cli/sheet.h"
#include "cli/sheet_page.h"
#include "platform/app_paths.h"
#include "platform/whole_file.h"
#include "portconfig/port_settings.h"
#include "settings/sheet.h"

#include <QCoreApplication>
#include <QDate>

namespace cli {

namespace {

int Show(Arguments a) {
    const std::optional<QString> format = FormatOption(a, kShowCommand);
    const std::optional<QString> out = a.options.value("out");
    const std::optional<QString> technician = a.options.value("technician");
    const QString customer = a.options.value("customer").value_or(QString());
    const QString frameNumber = a.options.value("frame").value_or(QString());
    const bool pdf = format == QLatin1String("pdf");
    if (pdf != out.has_value()) {
        UsageError(out ? QStringLiteral("--out belongs to --format pdf")
                       : QStringLiteral("--format pdf needs --out FILE (- for standard output)"),
                   &kShowCommand);
    }
    if (!pdf && (technician || !customer.isEmpty() || !frameNumber.isEmpty())) {
        UsageError(QStringLiteral("--technician, --customer and --frame belong to --format pdf"),
                   &kShowCommand);
    }
    const settings::SettingsImage image = Load(a.positional[0]);
    if (pdf) {
        const QByteArray bytes =
            SheetPdf(settings::MakeSheet(image), SheetPageFor(technician, customer, frameNumber));
        if (bytes.isEmpty()) {
            throw Failure(ExitUsage, QStringLiteral("the settings sheet's PDF could not be made"));
        }
        if (*out == kStdin) {
            WriteOut(bytes);
            return ExitOk;
        }
        const QString why =
            platform::WriteWholeFile(QString::fromLocal8Bit(EncodeArgument(*out)), bytes);
        if (!why.isEmpty()) {
            throw Failure(ExitUsage, QStringLiteral("%1: %2").arg(PrintableName(*out), why));
        }
    } else if (format) {
        const SheetHeading heading{
            portconfig::ReadShopName(
                platform::UserFileLocations(QCoreApplication::applicationDirPath()).settingsDir),
            QDate::currentDate()};
        const settings::Sheet sheet = settings::MakeSheet(image);
        WriteOut(*format == QLatin1String("csv") ? SheetCsv(sheet, heading)
                                                 : SheetHtml(sheet, heading));
    } else if (a.options.has("json")) {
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
    .synopsis = "show FILE [--json | --format csv|html]\n"
                "show FILE --format pdf --out FILE [--technician NAME] [--customer NAME] "
                "[--frame NUMBER]",
    .summary = R"(every setting of a .can file with its meaning and unit)",
    .help = R"(Shows every setting of a .can file with its meaning and unit; --json gives one object
keyed by the field names, numbers as stored. --format gives the window's settings sheet
(shop from ShopName in [Options] of eBikeSet.ini, today's date, the controller's texts,
every setting as caption, value and unit) as UTF-8 CSV or an HTML page, or as the window's
one-page A4 PDF in English (no display needed), with the technician (Technician in [Options]
unless given), the customer and the frame number when given.

  --json               the settings as JSON
  --format FORMAT      the settings sheet as csv, html or pdf
  --out FILE           pdf: the file to write, replaced whole; - for standard output
  --technician NAME    pdf: the technician named on the sheet
  --customer NAME      pdf: the customer named on the sheet
  --frame NUMBER       pdf: the bike's frame number
)",
    .options = {{"json"},
                {"format", "FORMAT"},
                {"out", "FILE"},
                {"technician", "NAME"},
                {"customer", "NAME"},
                {"frame", "NUMBER"}},
    .minimumArguments = 1,
    .maximumArguments = 1,
    .takes = "1 file name",
    .inputFiles = -1,
    .port = false,
    .ends = {EndReason::Done, EndReason::BadUsage, EndReason::FileUnreadable,
             EndReason::FileUnwritable, EndReason::StdoutUnwritable},

};

} // namespace cli
