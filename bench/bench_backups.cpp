// ebikeset_bench_backups [COPIES]: the Backups dialog over a shop's archive, COPIES automatic
// copies (default 10^5) in one folder, warm cache, as the window opens it. For each of 5 runs
// (after one uncounted) it measures, from the moment the dialog is asked for:
// - the longest stall of the event loop while the dialog loads, seen by a 1 ms timer probe;
// - when the first screenful (the rows the table shows) of the newest copies is in the table,
//   checked to be the newest copies in their final order;
// - when every copy is in;
// - how long typing a serial number in the filter blocks, once at the first screenful (while
//   the rest loads) and once when all are in (the longer of typing and clearing it).
// Prints the medians and whether each stays within its aim: stall 100 ms, first screenful
// 300 ms, filter 50 ms (exit 1 otherwise).
#include "settings/settings_image.h"
#include "ui/backups_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ui;

namespace {

constexpr int kRuns = 5;

// Copies as Read All leaves them, one a minute, 500 serial numbers in turn; returns their times
// newest first.
QStringList MakeArchive(const QString& folder, int copies) {
    settings::SettingsImage image;
    std::time_t when = 1'700'000'000;
    QStringList times;
    for (int i = 0; i < copies; ++i, when += 60) {
        const std::string serial = "SN" + std::to_string(100000 + i % 500);
        std::copy(serial.begin(), serial.end(),
                  image.bytes.begin() + settings::serialNumber.offset);
        image.bytes[settings::serialNumber.lengthAt()] = std::uint8_t(serial.size());
        std::tm tm{};
        localtime_r(&when, &tm);
        char name[64];
        std::strftime(name, sizeof name, "/Temp%Y%m%d %H%M%S.can", &tm);
        char time[32];
        std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &tm);
        times.prepend(QString::fromLatin1(time));
        const std::string path = folder.toStdString() + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 ||
            write(fd, image.bytes.data(), image.bytes.size()) != ssize_t(image.bytes.size())) {
            std::perror(path.c_str());
            std::exit(2);
        }
        close(fd);
    }
    return times;
}

struct Run {
    double stallMs = 0;
    double firstScreenMs = -1;
    double loadedMs = 0;
    double filterLoadingMs = 0;
    double filterLoadedMs = 0;
};

// The time the filter takes to answer the text, the table repainted.
double FilterMs(QLineEdit* filter, const QString& text) {
    QElapsedTimer timer;
    timer.start();
    filter->setText(text);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

Run RunOnce(const QString& folder, const QStringList& newest) {
    Run run;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.stallMs = std::max(run.stallMs, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    probe.start();
    QCoreApplication::processEvents();

    clock.start();
    BackupsDialog dialog(folder);
    dialog.show();
    auto* const shown = dialog.shown;
    const auto screenful = [&] {
        const int rowHeight = std::max(1, dialog.view->verticalHeader()->defaultSectionSize());
        return std::min(int(newest.size()), dialog.view->viewport()->height() / rowHeight);
    };
    const auto checkFirstScreen = [&] {
        if (run.firstScreenMs >= 0 || shown->rowCount() < screenful()) {
            return;
        }
        run.firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
        for (int r = 0; r < screenful(); ++r) {
            if (shown->index(r, 0).data().toString() != newest[r]) {
                std::fprintf(stderr, "row %d is not the copy of %s\n", r, qPrintable(newest[r]));
                std::exit(2);
            }
        }
        run.filterLoadingMs = FilterMs(dialog.filter, QStringLiteral("sn100123"));
        run.filterLoadingMs = std::max(run.filterLoadingMs, FilterMs(dialog.filter, {}));
    };
    // Every copy of the archive is readable and the filter is empty again: loading ends when
    // the table holds them all.
    const auto done = [&] { return shown->rowCount() == newest.size(); };
    checkFirstScreen();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        checkFirstScreen();
    }
    run.loadedMs = double(clock.nsecsElapsed()) / 1e6;
    checkFirstScreen();
    probe.stop();
    run.filterLoadedMs = FilterMs(dialog.filter, QStringLiteral("sn100123"));
    run.filterLoadedMs = std::max(run.filterLoadedMs, FilterMs(dialog.filter, {}));
    if (shown->rowCount() != newest.size()) {
        std::fprintf(stderr, "%d copies listed of %lld\n", shown->rowCount(),
                     static_cast<long long>(newest.size()));
        std::exit(2);
    }
    return run;
}

double Median(std::vector<Run>& runs, double Run::*field) {
    std::sort(runs.begin(), runs.end(),
              [field](const Run& a, const Run& b) { return a.*field < b.*field; });
    return runs[runs.size() / 2].*field;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    if (copies <= 0 || !dir.isValid()) {
        std::fputs("usage: ebikeset_bench_backups [COPIES]\n", stderr);
        return 2;
    }
    const QStringList newest = MakeArchive(dir.path(), copies);
    std::vector<Run> runs;
    for (int i = 0; i <= kRuns; ++i) {
        const Run run = RunOnce(dir.path(), newest);
        if (i > 0) { // the first run warms the cache
            runs.push_back(run);
        }
    }
    const double stall = Median(runs, &Run::stallMs);
    const double first = Median(runs, &Run::firstScreenMs);
    const double loaded = Median(runs, &Run::loadedMs);
    const double filterLoading = Median(runs, &Run::filterLoadingMs);
    const double filterLoaded = Median(runs, &Run::filterLoadedMs);
    std::printf("Backups dialog, %d copies, median of %d runs\n", copies, kRuns);
    std::printf("  longest stall of the event loop  %8.1f ms  (aim 100)\n", stall);
    std::printf("  first screenful, final order     %8.1f ms  (aim 300)\n", first);
    std::printf("  every copy in                    %8.1f ms\n", loaded);
    std::printf("  filter while loading             %8.1f ms  (aim 50)\n", filterLoading);
    std::printf("  filter, all loaded               %8.1f ms  (aim 50)\n", filterLoaded);
    const bool within = stall <= 100 && first <= 300 && filterLoading <= 50 && filterLoaded <= 50;
    std::printf("%s\n", within ? "within every aim" : "OVER an aim");
    return within ? 0 : 1;
}
