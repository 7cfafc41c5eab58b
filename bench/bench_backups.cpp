// How long the Backups dialog takes to list a shop's archive: 10^4 automatic copies in one
// folder, warm cache, the dialog built (listing, model, table) as the window builds it.
// Prints the minimum, median and maximum of several runs; the aim is at most 300 ms.
#include "settings/settings_file.h"
#include "ui/backups_dialog.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    settings::SettingsImage image;
    for (int i = 0; i < copies; ++i) {
        const std::string serial = "SN" + std::to_string(100000 + i % 500);
        std::copy(serial.begin(), serial.end(),
                  image.bytes.begin() + settings::serialNumber.offset);
        image.bytes[settings::serialNumber.lengthAt()] = std::uint8_t(serial.size());
        char name[64];
        std::snprintf(name, sizeof name, "Temp2026%02d%02d %02d%02d%02d", 1 + i % 12, 1 + i % 28,
                      i % 24, i % 60, (i / 60) % 60);
        settings::SaveNewSettingsFile(dir.path().toStdString(), name, image);
    }
    std::vector<double> ms;
    for (int run = 0; run < 9; ++run) {
        const auto start = std::chrono::steady_clock::now();
        BackupsDialog dialog(dir.path());
        const auto end = std::chrono::steady_clock::now();
        if (run > 0) { // the first run warms the cache
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Backups dialog, %d copies: min %.1f ms, median %.1f ms, max %.1f ms\n", copies,
                ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
