// Feeds arbitrary bytes through the receiver and the dispatch, once as one event and once cut
// into events at points the input chooses, and aborts when the two runs disagree, when the
// dispatch touches the image outside the blocks it was given, or when the frames handed on
// differ from those a byte-at-a-time receiver would cut.
#include "link/dispatch.h"
#include "link/frame.h"
#include "link/receiver.h"
#include "settings/settings_image.h"
#include "tests/support/reference_receiver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Frame = std::vector<std::uint8_t>;

[[noreturn]] void Violation(const char* what) {
    std::fprintf(stderr, "fuzz_receiver: %s\n", what);
    std::abort();
}

void Require(bool ok, const char* what) {
    if (!ok) {
        Violation(what);
    }
}

// Keeps a copy of every frame handed on, then lets the real dispatch do its work.
class RecordingSink : public proto::FrameSink {
  public:
    explicit RecordingSink(proto::Dispatcher& dispatcher) : m_dispatcher(dispatcher) {}

    void DispatchFrame(const proto::FrameReceiver& rx) override {
        Require(rx.inFrame == 1, "frame handed on while not collecting");
        Require(rx.expectedLength >= static_cast<std::int32_t>(proto::minFrameLength) &&
                    rx.expectedLength <= static_cast<std::int32_t>(proto::maxFrameLength),
                "frame handed on with an impossible length");
        Require(rx.rxCount == rx.expectedLength, "frame handed on before it is complete");
        const auto* begin = rx.rxBuffer.data();
        frames.emplace_back(begin, begin + rx.expectedLength);
        m_dispatcher.DispatchFrame(rx);
    }

    std::vector<Frame> frames;

  private:
    proto::Dispatcher& m_dispatcher;
};

struct Run {
    proto::FrameReceiver rx;
    proto::LinkStatus status;
    std::int32_t readCounter = 0;
    settings::SettingsImage image;
    std::vector<const settings::Block*> stored;
};

settings::SettingsImage StartImage() {
    // No byte is zero, so a stray store of a zero or a length is seen.
    settings::SettingsImage image;
    for (std::size_t i = 0; i < settings::kImageSize; ++i) {
        image.bytes[i] = static_cast<std::uint8_t>(0x80 | (i * 37 + 11));
    }
    return image;
}

// Feeds the stream in events of the given sizes, taken in turn until the stream is used up.
// Sizes may be 0 (an empty event); if all are, the stream goes in as one event.
void Feed(Run& run, const std::uint8_t* data, std::size_t size,
          const std::vector<std::size_t>& events, std::vector<Frame>& frames) {
    proto::Dispatcher dispatcher(
        run.status, run.readCounter, run.image,
        [&run](const settings::Block& block) { run.stored.push_back(&block); });
    RecordingSink sink(dispatcher);
    std::size_t total = 0;
    for (std::size_t e : events) {
        total += e;
    }
    if (events.empty() || total == 0) {
        proto::AVS1ReceiveData(run.rx, data, size, sink);
    } else {
        std::size_t at = 0;
        for (std::size_t k = 0; at < size; k = (k + 1) % events.size()) {
            const std::size_t n = events[k] < size - at ? events[k] : size - at;
            proto::AVS1ReceiveData(run.rx, data + at, n, sink);
            at += n;
        }
    }
    frames = std::move(sink.frames);
}

// Makes the checks pass for frames laid out in the stream: from each start byte on, sets the
// header check and, where the claimed length fits, the checksum, then goes on behind that frame.
// Lets the fuzzer reach lengths and objects it could not guess a checksum for.
void RepairFrames(std::vector<std::uint8_t>& s) {
    std::size_t i = 0;
    while (i + proto::headerSize <= s.size()) {
        if (s[i] != proto::startByte) {
            ++i;
            continue;
        }
        std::uint8_t* f = s.data() + i;
        f[proto::headerCheckAt] = proto::HeaderCheck(f);
        const std::size_t length = f[proto::lengthAt];
        if (length < proto::minFrameLength || i + length > s.size()) {
            ++i;
            continue;
        }
        const std::uint16_t sum = proto::FrameSum(f, length - 2);
        f[length - 2] = static_cast<std::uint8_t>(sum >> 8);
        f[length - 1] = static_cast<std::uint8_t>(sum);
        i += length;
    }
}

bool SameStatus(const proto::LinkStatus& a, const proto::LinkStatus& b) {
    return a.controllerOnline == b.controllerOnline && a.debuggerLinked == b.debuggerLinked &&
           a.busyFlag0 == b.busyFlag0 && a.busyFlag1 == b.busyFlag1 &&
           a.statusFlag2 == b.statusFlag2 && a.statusData0 == b.statusData0 &&
           a.statusData1 == b.statusData1;
}

bool SameReceiver(const proto::FrameReceiver& a, const proto::FrameReceiver& b) {
    return a.inFrame == b.inFrame && a.expectedLength == b.expectedLength &&
           a.rxCount == b.rxCount &&
           std::memcmp(a.rxBuffer.data(), b.rxBuffer.data(), static_cast<std::size_t>(a.rxCount)) ==
               0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Byte 0: bits 0-2 say how many event sizes follow (1 to 8), bit 3 asks for the frames in
    // the stream to be given valid checks. Each next byte is one event size.
    const std::size_t sizeCount = 1 + (data[0] & 0x07);
    if (size < 1 + sizeCount) {
        return 0;
    }
    std::vector<std::size_t> events(data + 1, data + 1 + sizeCount);
    std::vector<std::uint8_t> bytes(data + 1 + sizeCount, data + size);
    if (data[0] & 0x08) {
        RepairFrames(bytes);
    }
    const std::uint8_t* stream = bytes.data();
    const std::size_t streamSize = bytes.size();

    const settings::SettingsImage start = StartImage();
    Run whole;
    Run split;
    whole.image = start;
    split.image = start;
    std::vector<Frame> wholeFrames;
    std::vector<Frame> splitFrames;
    Feed(whole, stream, streamSize, {}, wholeFrames);
    Feed(split, stream, streamSize, events, splitFrames);

    // (a) The division into events must not matter.
    Require(wholeFrames == splitFrames, "split events dispatch other frames");
    Require(whole.image == split.image, "split events give another image");
    Require(SameStatus(whole.status, split.status), "split events give another link status");
    Require(whole.readCounter == split.readCounter, "split events give another readCounter");
    Require(SameReceiver(whole.rx, split.rx), "split events leave another receive state");

    // The frames cut are exactly those of the byte-at-a-time rules.
    Require(wholeFrames == testsupport::ReferenceFrames(stream, streamSize),
            "frames differ from the byte-at-a-time receiver");

    // Every parameter response is counted once, nothing else is.
    std::int32_t counted = 0;
    for (const Frame& f : wholeFrames) {
        const auto id = proto::ObjectIdOf(f.data());
        if (settings::BlockForObject(id) != nullptr) {
            ++counted;
        }
    }
    Require(whole.readCounter == counted, "readCounter differs from the responses dispatched");
    Require(static_cast<std::int32_t>(whole.stored.size()) == counted,
            "blocks reported stored differ from the responses dispatched");

    // (b) Only the blocks of dispatched objects may change, the spare block never.
    std::vector<bool> mayChange(settings::kImageSize, false);
    for (const settings::Block* block : whole.stored) {
        for (std::size_t i = block->offset; i < block->end(); ++i) {
            mayChange[i] = true;
        }
    }
    for (std::size_t i = 0; i < settings::kImageSize; ++i) {
        if (!mayChange[i] && whole.image.bytes[i] != start.bytes[i]) {
            Violation("image changed outside the blocks dispatched");
        }
    }
    Require(std::memcmp(whole.image.bytes.data() + settings::kSpareBlockOffset,
                        start.bytes.data() + settings::kSpareBlockOffset,
                        settings::kSpareBlockSize) == 0,
            "spare block changed");

    // The last response of each object is what its block holds, cut to the block's capacity.
    for (const settings::Block& block : settings::ParameterBlocks) {
        const Frame* last = nullptr;
        for (const Frame& f : wholeFrames) {
            if (f[proto::objectHighAt] == block.objectHigh() &&
                f[proto::objectLowAt] == block.objectLow()) {
                last = &f;
            }
        }
        if (last == nullptr) {
            continue;
        }
        const std::size_t payload = last->size() - proto::minFrameLength;
        const std::size_t n = payload < block.capacity ? payload : block.capacity;
        Require(whole.image.bytes[block.lengthAt()] == n, "length byte is not the payload's");
        Require(std::memcmp(whole.image.bytes.data() + block.offset,
                            last->data() + proto::headerSize, n) == 0,
                "block does not hold the last payload");
    }
    return 0;
}
