#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace proto {

// What the receiver has taken in and thrown away. Every byte received is, or will be, part of a
// checked frame (good or with a bad checksum) or skipped: bytes before a start byte and those of
// a rejected header up to the next start byte.
struct ReceiveCounters {
    std::uint64_t bytesReceived = 0;
    std::uint64_t badHeaders = 0;   // headers that failed their test
    std::uint64_t badChecksums = 0; // frames with an accepted header and a wrong checksum
    std::uint64_t bytesSkipped = 0;
};

// Receive state. Kept across data events: a frame may arrive in pieces, an event may hold many.
struct FrameReceiver {
    std::int32_t inFrame = 0;        // 1 while the rest of an accepted header's frame is collected
    std::int32_t expectedLength = 0; // length byte of the accepted header while inFrame
    std::array<std::uint8_t, 4096> rxBuffer{};
    std::int32_t rxCount = 0; // bytes held; a candidate header always starts at rxBuffer[0]
    ReceiveCounters counters;
};

// Receives every frame that passed both checks while it lies in rxBuffer[0 .. expectedLength-1].
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void DispatchFrame(const FrameReceiver& rx) = 0;
};

// Feeds one data event of the serial port through the receiver, every byte of it.
// Bytes that form no good frame are dropped and counted in rx.counters.
void AVS1ReceiveData(FrameReceiver& rx, const std::uint8_t* data, std::size_t length,
                     FrameSink& sink);

} // namespace proto
