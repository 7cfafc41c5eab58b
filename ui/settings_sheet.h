#pragma once
// The settings sheet as a one-page A4 PDF, made with Qt's own PDF writer from the sheet's rows.
#include "settings/sheet.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace ui {

// What the page says beyond the controller: the shop (none when empty), the day, the caption
// language (0 English, as the window's flag) and a note on where the settings come from.
struct SheetPage {
    QString shop;
    QDate date;
    qint32 languageFlag = 0;
    QString note;
};

// The caption as the window shows it in that language, with the level or ordinal after it.
QString SheetCaptionText(const settings::SheetRow& row, qint32 languageFlag);

// The PDF's bytes; empty when Qt could not paint it.
QByteArray SettingsSheetPdf(const settings::Sheet& sheet, const SheetPage& page);

} // namespace ui
