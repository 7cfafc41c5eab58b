#include "cli/sheet.h"

#include "cli/escape.h"

#include <QStringList>

namespace cli {

namespace {

QString CsvRecord(const QString& caption, const QString& value, const QString& unit,
                  CsvCell valueCell) {
    return QStringList{CsvField(EscapeControls(caption)),
                       CsvField(EscapeControls(value), valueCell), CsvField(EscapeControls(unit))}
               .join(QLatin1Char(',')) +
           QStringLiteral("\r\n");
}

QString Html(const QString& text) {
    return EscapeControls(text).toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString HtmlRow(const QString& caption, const QString& value, const QString& unit) {
    return QStringLiteral("<tr><th>%1</th><td>%2</td><td>%3</td></tr>\n")
        .arg(Html(caption), Html(value), Html(unit));
}

// The heading's and the sheet's rows, in the order the PDF shows them; the values of the
// settings are numbers the tool formats, the others texts from the user or the controller.
template <typename Emit>
void EachRow(const settings::Sheet& sheet, const SheetHeading& heading, Emit add) {
    if (!heading.shop.isEmpty()) {
        add(QStringLiteral("Shop"), heading.shop, QString(), CsvCell::Text);
    }
    add(QStringLiteral("Date"), heading.date.toString(Qt::ISODate), QString(), CsvCell::Number);
    for (const settings::SheetRow& row : sheet.controller) {
        add(Latin1(row.caption), Latin1(row.value), QString(), CsvCell::Text);
    }
    for (const settings::SheetRow& row : sheet.settings) {
        add(Latin1(settings::SheetCaption(row)), Latin1(row.value), Latin1(row.unit),
            CsvCell::Number);
    }
}

} // namespace

QByteArray SheetCsv(const settings::Sheet& sheet, const SheetHeading& heading) {
    QString out = CsvRecord(QStringLiteral("caption"), QStringLiteral("value"),
                            QStringLiteral("unit"), CsvCell::Text);
    EachRow(sheet, heading,
            [&](const QString& caption, const QString& value, const QString& unit, CsvCell cell) {
                out += CsvRecord(caption, value, unit, cell);
            });
    return out.toUtf8();
}

QByteArray SheetHtml(const settings::Sheet& sheet, const SheetHeading& heading) {
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Settings sheet</title>\n"
        "<style>th { text-align: left; font-weight: normal; padding-right: 2em; }</style>\n"
        "</head>\n<body>\n<h1>Settings sheet</h1>\n<table>\n");
    EachRow(sheet, heading,
            [&](const QString& caption, const QString& value, const QString& unit, CsvCell) {
                out += HtmlRow(caption, value, unit);
            });
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

} // namespace cli
