#include "cli/station_run.h"

#include "cli/escape.h"
#include "cli/output.h"
#include "cli/sheet_page.h"
#include "cli/station.h"
#include "platform/whole_file.h"
#include "platform/write_records.h"
#include "rules/file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace cli {

namespace {

QString ResultText(BikeReport::Result result) {
    switch (result) {
    case BikeReport::Result::Ok:
        return QStringLiteral("OK");
    case BikeReport::Result::Failed:
        return QStringLiteral("FAILED");
    case BikeReport::Result::Skipped:
        return QStringLiteral("SKIPPED");
    case BikeReport::Result::Lost:
        return QStringLiteral("LOST");
    case BikeReport::Result::Back:
        break;
    }
    return QStringLiteral("BACK");
}

QJsonObject ReportJson(const BikeReport& report) {
    return {{"time", platform::OffsetTimeText(report.time)},
            {"adapter", report.adapter},
            {"serialNumber", report.serialNumber},
            {"model", report.model},
            {"result", ResultText(report.result)},
            {"reason", report.why},
            {"exitCode", report.exitCode},
            {"profile", report.profile},
            {"profileSha256", report.profileSha256},
            {"notTaken", QJsonArray::fromStringList(report.notTaken)}};
}

const QByteArray kCsvHeader =
    "time,adapter,serialNumber,model,result,reason,exitCode,profile,profileSha256,notTaken\n";

// The report file: one line per bike, CSV or JSON lines after its extension, each line
// flushed as it is written.
class ReportFile {
  public:
    explicit ReportFile(const QString& name)
        : m_path(QString::fromLocal8Bit(EncodeArgument(name))) {
        if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            m_csv = true;
        } else if (!name.endsWith(QLatin1String(".jsonl"), Qt::CaseInsensitive)) {
            UsageError(QStringLiteral("--report takes a .csv or a .jsonl file, not %1")
                           .arg(PrintableName(name)),
                       &kApplyCommand);
        }
        // Said before the first bike, not after it.
        QFile file(m_path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
            throw Failure(ExitUsage,
                          QStringLiteral("%1: %2").arg(PrintableName(name), file.errorString()));
        }
        file.seek(0);
        if (m_csv && file.size() > 0 && file.readLine(kCsvHeader.size() + 1) != kCsvHeader) {
            // Rows under another header would be read into the wrong columns.
            throw Failure(ExitUsage,
                          QStringLiteral("%1: its first line is not this report's header (%2); "
                                         "give a new file")
                              .arg(PrintableName(name), QString::fromLatin1(kCsvHeader.trimmed())));
        }
    }
    // The system's reason when the line could not be written whole, else empty. Each line is
    // appended on its own under the file's lock, so stations may share one report.
    QString add(const BikeReport& report) {
        if (!m_csv) {
            return platform::AppendLine(
                m_path,
                JsonBytes(QJsonDocument(ReportJson(report)), QJsonDocument::Compact) + '\n');
        }
        const QStringList fields{CsvField(platform::OffsetTimeText(report.time), CsvCell::Number),
                                 CsvField(report.adapter),
                                 CsvField(report.serialNumber),
                                 CsvField(report.model),
                                 CsvField(ResultText(report.result)),
                                 CsvField(report.why),
                                 CsvField(QString::number(report.exitCode), CsvCell::Number),
                                 CsvField(EscapeControls(report.profile)),
                                 CsvField(report.profileSha256, CsvCell::Number),
                                 CsvField(report.notTaken.join(QLatin1Char(' ')))};
        return platform::AppendLine(m_path, fields.join(QLatin1Char(',')).toUtf8() + '\n',
                                    kCsvHeader);
    }

  private:
    QString m_path;
    bool m_csv = false;
};

// The folder of the bikes' settings sheets: a PDF for each bike done, named after the bike and
// the time, never replacing a sheet there.
class SheetFolder {
  public:
    SheetFolder(const QString& dir, const std::optional<QString>& technician)
        : m_dir(QString::fromLocal8Bit(EncodeArgument(dir))),
          m_page(SheetPageFor(technician, {}, {})) {
        // Said before the first bike, not after it.
        if (!QFileInfo(m_dir).isDir()) {
            UsageError(QStringLiteral("--sheets %1: no such folder").arg(PrintableName(dir)),
                       &kApplyCommand);
        }
    }
    // The file written, or why none could be.
    struct Written {
        QString path;
        QString why;
    };
    Written add(const BikeReport& report) {
        sheet::SheetPage page = m_page;
        page.date = report.time.date();
        if (report.before) {
            page.changed = sheet::ChangedToday{report.time, settings::MakeSheet(*report.before)};
        }
        QString stem = rules::ProposedFileName(*report.holds, page.date);
        stem.chop(4); // ".can"
        stem += report.time.toString(QStringLiteral("_HHmmss"));
        QString path = QDir(m_dir).filePath(stem + QStringLiteral("_sheet.pdf"));
        for (int n = 2; QFileInfo::exists(path); ++n) {
            path = QDir(m_dir).filePath(QStringLiteral("%1_%2_sheet.pdf").arg(stem).arg(n));
        }
        const QByteArray pdf = SheetPdf(settings::MakeSheet(*report.holds), page);
        return {path, pdf.isEmpty() ? QStringLiteral("the PDF could not be made")
                                    : platform::WriteWholeFile(path, pdf)};
    }

  private:
    QString m_dir;
    sheet::SheetPage m_page;
};

} // namespace

int RunStation(const Arguments& a, const settings::Profile& profile, const QString& sha256) {
    const QStringList& devices = a.devices;
    const std::optional<QString> reportName = a.options.value("report");
    std::optional<ReportFile> file;
    if (reportName) {
        file.emplace(*reportName);
    }
    std::optional<SheetFolder> sheets;
    if (const std::optional<QString> dir = a.options.value("sheets")) {
        sheets.emplace(*dir, a.options.value("technician"));
    }
    bool sheetFailed = false;
    const bool bell = isatty(STDERR_FILENO) == 1;
    int done = 0;
    int failed = 0;
    int skipped = 0;
    int worst = ExitOk;
    std::optional<Failure> outputFailure;
    QString reportError;
    QEventLoop loop;

    const auto onBike = [&](const BikeReport& report) {
        switch (report.result) {
        case BikeReport::Result::Ok:
            ++done;
            break;
        case BikeReport::Result::Failed:
            ++failed;
            worst = std::max(worst, report.exitCode);
            break;
        case BikeReport::Result::Skipped:
            ++skipped;
            break;
        case BikeReport::Result::Lost:
        case BikeReport::Result::Back:
            break;
        }
        const bool alarm = report.result == BikeReport::Result::Failed ||
                           report.result == BikeReport::Result::Lost;
        if (bell && alarm) {
            std::fputs("\a", stderr);
            std::fflush(stderr);
        }
        if (file && reportError.isEmpty()) {
            reportError = file->add(report);
            if (!reportError.isEmpty()) {
                std::fprintf(stderr,
                             "ebikeset-cli: %s: %s; the report goes on on standard "
                             "output only\n",
                             PrintableName(*reportName).toLocal8Bit().constData(),
                             reportError.toLocal8Bit().constData());
            }
        }
        if (sheets && report.holds) {
            const SheetFolder::Written sheet = sheets->add(report);
            if (!sheet.why.isEmpty()) {
                sheetFailed = true;
                std::fprintf(stderr, "ebikeset-cli: %s: %s; no settings sheet for this bike\n",
                             PrintableName(sheet.path).toLocal8Bit().constData(),
                             sheet.why.toLocal8Bit().constData());
            }
        }
        try {
            if (a.options.has("json")) {
                PrintJsonLine(ReportJson(report));
            } else {
                Print(
                    QStringLiteral("%1  %2  %3  %4%5\n")
                        .arg(report.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             report.adapter,
                             report.serialNumber.isEmpty() ? QStringLiteral("-")
                                                           : report.serialNumber,
                             ResultText(report.result),
                             report.why.isEmpty() ? QString() : QStringLiteral("  ") + report.why));
            }
            FlushOut();
        } catch (const Failure& failure) {
            // Not through the event loop: the run ends with it.
            outputFailure.emplace(failure);
            loop.exit(ExitUsage);
        }
    };

    StationSetup setup{.profile = profile,
                       .profileSha256 = sha256,
                       .devices = devices,
                       .force = a.options.has("force"),
                       .again = a.options.has("again"),
                       .timeout = a.timeout,
                       .files = platform::UserFileLocations(QCoreApplication::applicationDirPath()),
                       .history = !a.options.has("no-history")};
    Station station(std::move(setup), onBike);
    station.start();
    if (!a.options.has("json")) {
        std::fprintf(
            stderr, "ebikeset-cli: serving %lld adapter%s with profile '%s'; Ctrl+C ends\n",
            static_cast<long long>(devices.size()), devices.size() == 1 ? "" : "s",
            EscapeControls(QString::fromStdString(profile.name)).toLocal8Bit().constData());
    }
    // Ends when the system asks the program to end (Ctrl+C) or standard output fails.
    loop.exec();
    station.stop();
    if (outputFailure) {
        throw *outputFailure;
    }
    if (a.options.has("json")) {
        PrintJsonLine(
            {{"summary", QJsonObject{{"done", done}, {"failed", failed}, {"skipped", skipped}}}});
    } else {
        Print(QStringLiteral("Station ended: %1 bikes done, %2 failed, %3 skipped.\n")
                  .arg(done)
                  .arg(failed)
                  .arg(skipped));
    }
    if ((!reportError.isEmpty() || sheetFailed) && worst == ExitOk) {
        worst = ExitUsage;
    }
    return worst;
}

} // namespace cli
