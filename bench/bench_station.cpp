// ebikeset_bench_station [ROUNDS]: the programming station with 8 simulated adapters at the
// real line rate (115200 baud), one bike each, against the same with one adapter, from the
// start until every bike is reported. Prints the median times and their ratio; exits 1 when
// the 8 adapters take more than 1.3 times the time of one, or a bike fails.
#include "cli/station.h"
#include "settings/profile.h"
#include "sim/simulated_debugger.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kAllowedRatio = 1.3;

const char* const kProfile = "[profile]\nname = bench\n[settings]\nspeedLimit = 25\n"
                             "wheelSize = 29\ncircumference = 2300\nlevelSpeedLimit[9] = 99\n";

// Seconds from the start of the station until each of the adapters' bikes is reported; negative
// when one failed or the time ran out.
double StationSeconds(int adapters) {
    std::vector<std::unique_ptr<sim::SimulatedDebugger>> debuggers;
    QStringList devices;
    for (int i = 0; i < adapters; ++i) {
        sim::Options options;
        options.paced = true;
        options.bikes = {"BENCH" + std::to_string(i)};
        options.bikeAway = 100ms;
        debuggers.push_back(std::make_unique<sim::SimulatedDebugger>(options));
        debuggers.back()->start();
        devices.append(QString::fromStdString(debuggers.back()->devicePath()));
    }
    QTemporaryDir folder;
    cli::StationSetup setup{
        .profile = settings::ParseProfile(kProfile).profile,
        .profileSha256 = {},
        .devices = devices,
        .force = false,
        .again = false,
        .timeout = cli::Timeout(5000),
        .files = {folder.path(), folder.path(), folder.filePath(QStringLiteral("Temp"))},
        .history = true};
    QEventLoop loop;
    int reported = 0;
    bool failed = false;
    Clock::time_point last{};
    cli::Station station(std::move(setup), [&](const cli::BikeReport& report) {
        last = Clock::now();
        if (report.result != cli::BikeReport::Result::Ok) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(report.adapter), qPrintable(report.why));
            failed = true;
        }
        if (++reported == adapters) {
            loop.quit();
        }
    });
    const Clock::time_point start = Clock::now();
    station.start();
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    loop.exec();
    station.stop();
    if (failed || reported < adapters) {
        return -1;
    }
    return std::chrono::duration<double>(last - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> one, eight;
    for (int round = 0; round < rounds; ++round) {
        one.push_back(StationSeconds(1));
        eight.push_back(StationSeconds(8));
        if (one.back() < 0 || eight.back() < 0) {
            std::fprintf(stderr, "a bike was not done\n");
            return 1;
        }
    }
    const double ratio = Median(eight) / Median(one);
    std::printf("1 adapter:  %.3f s\n8 adapters: %.3f s\nratio:      %.2f (goal <= %.1f)\n",
                Median(one), Median(eight), ratio, kAllowedRatio);
    return ratio <= kAllowedRatio ? 0 : 1;
}
