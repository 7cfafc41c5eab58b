// Receive path throughput: bytes per second through the receiver and the dispatch, for the
// traffic of a read and for line noise.
#include "link/dispatch.h"
#include "link/frame.h"
#include "link/receiver.h"
#include "settings/settings_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

// Upper bound for the read traffic and the exact length of the noise streams: 262144 bytes, or 64
// events of 4096.
constexpr std::size_t kStreamSize = 256 * 1024;

// Builds one frame in a stack buffer and copies only the n bytes it occupies, so successive calls
// leave frames back to back with no gap.
void Append(std::vector<std::uint8_t>& out, std::uint8_t control, std::uint16_t objectId,
            const std::vector<std::uint8_t>& payload) {
    std::uint8_t frame[proto::maxFrameLength];
    const std::size_t n =
        proto::BuildFrame(control, objectId, payload.data(), payload.size(), frame);
    out.insert(out.end(), frame, frame + n);
}

std::vector<std::uint8_t> Text(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The cast wraps modulo 256: seed 0x40 gives 0x40, 0x4D, 0x5A and so on, and at i = 15 the
        // sum 259 becomes 0x03. As 13 is odd, no value repeats within 256 bytes.
        v[i] = static_cast<std::uint8_t>(seed + i * 13);
    }
    return v;
}

// What the line carries during reads: per read, three status frames (12 bytes each) and the
// nine responses that complete it (the eight objects, 0x3203 answered twice), back to back,
// repeated to about kStreamSize bytes in whole reads.
std::vector<std::uint8_t> ReadTraffic() {
    std::vector<std::uint8_t> read;
    const std::vector<std::uint8_t> status{0x12, 0x34};
    Append(read, 0xC0, proto::statusObjectId, status);
    Append(read, 0x00, 0x6000, Text("HW-V1.02.3"));
    Append(read, 0x00, 0x6001, Text("FW 2.05.17"));
    Append(read, 0xC1, proto::statusObjectId, status);
    Append(read, 0x00, 0x6002, Text("EBM-250-36"));
    Append(read, 0x00, 0x6003, Text("SN24011701"));
    Append(read, 0x00, 0x3203, Filled(6, 0x20));
    Append(read, 0x00, 0x62D9, {0x5A, 0x00});
    Append(read, 0xC3, proto::statusObjectId, status);
    Append(read, 0x00, 0x6010, Filled(64, 0x01));
    Append(read, 0x00, 0x6011, Filled(64, 0x40));
    // The seed is one higher than in the first 0x3203 answer, so every payload byte differs
    // between the two.
    Append(read, 0x00, 0x3203, Filled(6, 0x21));
    std::vector<std::uint8_t> stream;
    // Testing before inserting keeps the stream within the limit and ends it on a frame boundary.
    // FeedStream replays it without a reset, so a cut frame at the end would run into the first
    // frame of the next pass.
    while (stream.size() + read.size() <= kStreamSize) {
        stream.insert(stream.end(), read.begin(), read.end());
    }
    return stream;
}

// Random holds about 1024 start bytes by chance, one in 256; the other two kinds are the extremes,
// none and nothing else.
enum class Noise { NoStartByte, Random, AllStartBytes };

std::vector<std::uint8_t> Foreign(Noise kind) {
    std::vector<std::uint8_t> stream(kStreamSize);
    // The fixed seed gives the same noise on every run, which keeps results comparable.
    std::mt19937 rng(20240117);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : stream) {
        // A byte is drawn for every kind, so the NoStartByte stream matches the Random one except
        // where a start byte was replaced.
        b = static_cast<std::uint8_t>(byte(rng));
        if (kind == Noise::NoStartByte && b == proto::startByte) {
            b = 0x7F;
        } else if (kind == Noise::AllStartBytes) {
            b = proto::startByte;
        }
    }
    return stream;
}

// Feeds the stream in events of range(0) bytes, the last one shorter, once per iteration.
void FeedStream(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    const auto eventSize = static_cast<std::size_t>(state.range(0));
    // Receiver, counter and image live across all iterations, so a frame split between two events
    // is completed by the next call.
    proto::FrameReceiver rx;
    proto::LinkStatus status;
    std::int32_t readCounter = 0;
    settings::SettingsImage image;
    std::int64_t shown = 0;
    proto::Dispatcher dispatcher(status, readCounter, image,
                                 [&shown](const settings::Block&) { ++shown; });
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += eventSize) {
            const std::size_t n = std::min(eventSize, stream.size() - at);
            proto::AVS1ReceiveData(rx, stream.data() + at, n, dispatcher);
        }
        // Keeps the compiler from dropping the writes to the image, which nothing here reads.
        benchmark::DoNotOptimize(image.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
    benchmark::DoNotOptimize(shown);
    // The counter runs over all iterations, hence the division.
    state.counters["responses/iter"] =
        static_cast<double>(readCounter) / static_cast<double>(state.iterations());
}

void BM_ReadTraffic(benchmark::State& state) {
    // Static because the library may call the function several times, for each Arg and to settle
    // the iteration count; the stream is built once, outside the timed loop.
    static const std::vector<std::uint8_t> kStream = ReadTraffic();
    FeedStream(state, kStream);
}

void BM_ForeignNoStartByte(benchmark::State& state) {
    static const std::vector<std::uint8_t> kStream = Foreign(Noise::NoStartByte);
    FeedStream(state, kStream);
}

void BM_ForeignRandom(benchmark::State& state) {
    static const std::vector<std::uint8_t> kStream = Foreign(Noise::Random);
    FeedStream(state, kStream);
}

// The worst case for hunting: every byte could begin a header.
void BM_ForeignAllStartBytes(benchmark::State& state) {
    static const std::vector<std::uint8_t> kStream = Foreign(Noise::AllStartBytes);
    FeedStream(state, kStream);
}

} // namespace

// Arg is the event size in bytes. At 16, a 64-byte payload alone spans at least four calls, which
// measures the cost of resuming within a frame.
BENCHMARK(BM_ReadTraffic)->Arg(4096)->Arg(256)->Arg(16);
BENCHMARK(BM_ForeignNoStartByte)->Arg(4096);
BENCHMARK(BM_ForeignRandom)->Arg(4096);
BENCHMARK(BM_ForeignAllStartBytes)->Arg(4096);
