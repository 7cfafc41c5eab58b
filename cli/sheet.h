#pragma once
// The settings sheet for other tools: the window's sheet as CSV or HTML, in English.
#include "settings/sheet.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace cli {

// What the sheet says above the settings: the shop (none when empty) and the day.
struct SheetHeading {
    QString shop;
    QDate date;
};

// Texts from the controller keep what show keeps for the terminal: control characters as \xHH,
// a backslash as \\ (line breaks included, so a record is one line); show --json has them exact.

// UTF-8 CSV with a header line, one record per line ending CRLF: caption, value, unit. A field
// holding a comma or a quote is quoted, its quotes doubled.
QByteArray SheetCsv(const settings::Sheet& sheet, const SheetHeading& heading);

// A UTF-8 HTML page with the same rows, every text HTML-escaped.
QByteArray SheetHtml(const settings::Sheet& sheet, const SheetHeading& heading);

} // namespace cli
