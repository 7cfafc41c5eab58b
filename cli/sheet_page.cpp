#include "cli/sheet_page.h"

#include "platform/app_paths.h"
#include "portconfig/port_settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <cstring>

namespace cli {

bool PaintsSheets(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--") {
            break;
        }
        if (arg == "--format=pdf" || arg == "--sheets" || arg.starts_with("--sheets=") ||
            (arg == "--format" && i + 1 < argc && std::strcmp(argv[i + 1], "pdf") == 0)) {
            return true;
        }
    }
    return false;
}

sheet::SheetPage SheetPageFor(const std::optional<QString>& technician, const QString& customer,
                              const QString& frameNumber) {
    const QString settingsDir =
        platform::UserFileLocations(QCoreApplication::applicationDirPath()).settingsDir;
    sheet::SheetPage page;
    page.shop = portconfig::ReadShopName(settingsDir);
    page.technician = technician.value_or(portconfig::ReadTechnicianName(settingsDir));
    page.customer = customer;
    page.frameNumber = frameNumber;
    page.date = QDate::currentDate();
    // Line breaks and tabs given in an argument stay on its line.
    for (QString* text : {&page.shop, &page.technician, &page.customer, &page.frameNumber}) {
        *text = text->simplified();
    }
    return page;
}

QByteArray SheetPdf(const settings::Sheet& sheet, const sheet::SheetPage& page) {
    // Fonts exist only under Qt Gui's application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? sheet::SettingsSheetPdf(sheet, page)
               : QByteArray();
}

} // namespace cli
