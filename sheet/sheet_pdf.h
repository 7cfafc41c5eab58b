#pragma once
// The settings sheet a customer keeps, as a one-page A4 PDF made with Qt's own PDF writer from
// the sheet's rows. Qt Gui only: the window prints it, and the command-line tool does under the
// offscreen platform, without a display.
#include "settings/sheet.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace sheet {

// A write the controller confirmed, and what it held before: the page lists each setting the
// write changed, old and new.
struct ChangedToday {
    QDateTime written;
    settings::Sheet before;
};

// What the page says beyond the controller. Each text is left out when empty: the shop, the
// technician, the customer, the frame number, the note on where the settings come from. The
// caption language is 0 for English, as the window's flag.
struct SheetPage {
    QString shop;
    QDate date;
    qint32 languageFlag = 0;
    QString note;
    QString technician;
    QString customer;
    QString frameNumber;
    std::optional<ChangedToday> changed;
};

// The caption as the window shows it in that language, with the level or ordinal after it.
QString SheetCaptionText(const settings::SheetRow& row, qint32 languageFlag);

// The PDF's bytes; empty when Qt could not paint it.
QByteArray SettingsSheetPdf(const settings::Sheet& sheet, const SheetPage& page);

} // namespace sheet
