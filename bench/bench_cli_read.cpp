// The command-line read against a simulated debugger that paces its bytes at the line rate: how
// far the time to a complete read lies above the time its bytes need on the line.
#include "cli/connection.h"
#include "link/frame.h"
#include "sim/simulated_debugger.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kSecondsPerByte = 10.0 / proto::lineRate; // start bit, 8 data bits, stop bit
constexpr std::uint64_t kRequestBytes = 10;
constexpr cli::Timeout kTimeout{5000};

sim::Options Paced() {
    sim::Options options;
    options.paced = true;
    return options;
}

void Report(benchmark::State& state, double elapsed, double line, std::uint64_t bytes) {
    state.counters["line_ms"] = benchmark::Counter(line * 1000, benchmark::Counter::kAvgIterations);
    state.counters["over_line_ms"] =
        benchmark::Counter((elapsed - line) * 1000, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

// Times each read and what its bytes need on the line: the request and everything the debugger
// sent meanwhile, status frames included.
template <class Read>
void MeasureReads(benchmark::State& state, const sim::SimulatedDebugger& debugger, Read read) {
    double elapsedSum = 0, lineSum = 0;
    std::uint64_t bytesSum = 0;
    for (auto _ : state) {
        const std::size_t before = debugger.bytesSent();
        const auto start = Clock::now();
        read();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const std::uint64_t bytes = debugger.bytesSent() - before + kRequestBytes;
        state.SetIterationTime(elapsed);
        elapsedSum += elapsed;
        lineSum += double(bytes) * kSecondsPerByte;
        bytesSum += bytes;
    }
    Report(state, elapsedSum, lineSum, bytesSum);
}

// The read itself: the request goes out on a linked session and the nine responses come back.
void BM_ReadAll(benchmark::State& state) {
    sim::SimulatedDebugger debugger(Paced());
    debugger.start();
    cli::Connection session;
    session.open(QString::fromStdString(debugger.devicePath()));
    session.waitForLink(kTimeout);
    MeasureReads(state, debugger, [&] { benchmark::DoNotOptimize(session.readAll(kTimeout)); });
}
BENCHMARK(BM_ReadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole command: open the port, wait for the first status frame, read. The wait for the
// status frame is set by the debugger's status period (100 ms), not by the line.
void BM_ReadCommand(benchmark::State& state) {
    sim::SimulatedDebugger debugger(Paced());
    debugger.start();
    const QString device = QString::fromStdString(debugger.devicePath());
    MeasureReads(state, debugger, [&] {
        cli::Connection session;
        session.open(device);
        session.waitForLink(kTimeout);
        benchmark::DoNotOptimize(session.readAll(kTimeout));
    });
}
BENCHMARK(BM_ReadCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
