#pragma once
// The settings sheet's page as the command-line tool makes it: in English, the shop and the
// technician of eBikeSet.ini (a technician given on the command line first), painted with Qt Gui
// under the offscreen platform.
#include "cli/command.h"
#include "sheet/sheet_pdf.h"

#include <QByteArray>

namespace cli {

// Whether the command line asks for a page to be painted: Qt Gui's application must then be the
// one made, before the arguments are parsed.
bool PaintsSheets(int argc, char** argv);

// The page's lines: the technician given, or else eBikeSet.ini's, the customer and the frame
// number.
sheet::SheetPage SheetPageFor(const std::optional<QString>& technician, const QString& customer,
                              const QString& frameNumber);

// The PDF's bytes; empty when they could not be made.
QByteArray SheetPdf(const settings::Sheet& sheet, const sheet::SheetPage& page);

} // namespace cli
