// make_fuzz_corpus DIR: writes the seed inputs of each fuzz target into DIR/<target>/, frames
// made by the protocol's own frame builder.
#include "link/frame.h"
#include "settings/settings_image.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives BuildFrame room for the payload plus minFrameLength, then cuts the buffer to the length it
// returns, so no unused zero bytes end up in a seed.
Bytes Frame(std::uint8_t control, std::uint16_t objectId, const Bytes& payload) {
    Bytes out(payload.size() + proto::minFrameLength);
    out.resize(proto::BuildFrame(control, objectId, payload.data(), payload.size(), out.data()));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

void Write(const fs::path& file, const Bytes& bytes) {
    // A failed open needs no test of its own: the stream stays failed through write() and the
    // check below catches it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", file.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_fuzz_corpus DIR\n", stderr);
        return 2;
    }
    const fs::path root(argv[1]);
    const fs::path rx = root / "fuzz_receiver";
    const fs::path sf = root / "fuzz_settings_file";
    // Write does not create folders, so both must exist before the first seed.
    fs::create_directories(rx);
    fs::create_directories(sf);

    // Receiver inputs: byte 0 tells how many event sizes follow (bits 0-2, plus one) and
    // whether the target repairs the checks of the frames in the stream (bit 3); then the
    // sizes, then the stream.
    const Bytes status = Frame(0xC1, proto::statusObjectId, {});
    const Bytes write = Frame(proto::cmdWrite, 0x62D9, {0x5A, 0x00});
    Bytes assistPayload(64);
    // Runs 7, 14, 21 and so on, modulo 256, ending at 448 - 256 = 192. No two of the 64 bytes are
    // equal, so a payload copied to the wrong place shows.
    for (std::size_t i = 0; i < assistPayload.size(); ++i) {
        assistPayload[i] = static_cast<std::uint8_t>((i + 1) * 7);
    }
    const Bytes assist = Frame(proto::cmdWrite, 0x6010, assistPayload);
    const Bytes model = Frame(proto::cmdWrite, 0x6002, {'E', 'B', '-', 'M', 'O', 'T', 'O', 'R'});
    Bytes broken = Frame(proto::cmdWrite, 0x6011, {0x4A, 0xDF});
    // Flipping all eight bits changes the byte whatever the builder put there.
    broken.back() ^= 0xFF; // a wrong checksum
    Bytes oversize(120, 0x33);
    const Bytes longText = Frame(proto::cmdWrite, 0x6003, oversize);

    // One event size of 0: the sizes add up to nothing, so the target feeds the stream as one
    // event.
    Write(rx / "seed_status", Join({{0x00, 0x00}, status}));
    // Two sizes, 3 and 7, taken in turn: events of 3, 7, 3, 7 bytes until the stream ends.
    Write(rx / "seed_write", Join({{0x01, 0x03, 0x07}, write}));
    Write(rx / "seed_assist", Join({{0x02, 0x05, 0x20, 0x01}, assist}));
    Write(rx / "seed_mix", Join({{0x03, 0x01, 0x09, 0xFF, 0x04},
                                 status,
                                 {0x00, 0x7E, 0x7E},
                                 model,
                                 write,
                                 status,
                                 assist}));
    // A good frame follows the broken one, so the seed also covers what is cut after a wrong
    // checksum.
    Write(rx / "seed_broken", Join({{0x01, 0x0B, 0x02}, assist, status, broken, write}));
    // 0x09 is bit 3 plus 1: repair the checks and read two sizes, 7 and 64. The wrong checksum in
    // broken is thus recomputed before the receiver sees it.
    Write(rx / "seed_repair", Join({{0x09, 0x07, 0x40}, broken, longText, {0x7E, 0x1F, 0x05}}));
    // Bit 3 is clear, so the eight bytes made by hand arrive unrepaired. They fill half of the
    // first 16-byte event and the status frame follows.
    Write(rx / "seed_short_length",
          Join({{0x00, 0x10}, {0x7E, 0x1F, 0x05, 0x00, 0x60, 0x00, 0x02, 0x86}, status}));

    // Settings files: empty, one byte short, exact, longer.
    Write(sf / "seed_empty", {});
    // One byte below the limit: the longest file that must still be refused.
    Write(sf / "seed_short", Bytes(settings::kImageSize - 1, 0));
    Write(sf / "seed_exact", Bytes(settings::kImageSize, 0x5A));
    // Only the first 465 bytes may be loaded; the 135 behind them must be ignored.
    Bytes longer(600);
    for (std::size_t i = 0; i < longer.size(); ++i) {
        longer[i] = static_cast<std::uint8_t>(i * 131 + 17);
    }
    Write(sf / "seed_long", longer);
    return 0;
}
