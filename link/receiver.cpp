#include "link/receiver.h"

#include "link/frame.h"

#include <algorithm>
#include <cstring>

namespace proto {

namespace {

// Only a header whose first byte is the start byte can pass its test, so while hunting the
// receiver keeps nothing in front of a start byte: rxCount > 0 implies rxBuffer[0] == startByte.
// That drops the same bytes a byte-at-a-time slide would, without moving them one by one.
bool HeaderPasses(const FrameReceiver& rx) {
    const std::uint8_t length = rx.rxBuffer[lengthAt];
    // A length below 10 cannot hold the header and the checksum.
    return length >= minFrameLength &&
           HeaderCheck(rx.rxBuffer.data()) == rx.rxBuffer[headerCheckAt];
}

void DropToNextStart(FrameReceiver& rx) {
    const auto* begin = rx.rxBuffer.data() + 1;
    const auto* end = rx.rxBuffer.data() + rx.rxCount;
    const auto* next = std::find(begin, end, startByte);
    ++rx.counters.badHeaders;
    rx.counters.bytesSkipped += static_cast<std::uint64_t>(next - rx.rxBuffer.data());
    rx.rxCount = static_cast<std::int32_t>(end - next);
    std::memmove(rx.rxBuffer.data(), next, static_cast<std::size_t>(rx.rxCount));
}

void EndFrame(FrameReceiver& rx, FrameSink& sink) {
    const auto length = static_cast<std::size_t>(rx.expectedLength);
    const std::uint16_t sum = FrameSum(rx.rxBuffer.data(), length - 2);
    if (sum == (rx.rxBuffer[length - 2] << 8 | rx.rxBuffer[length - 1])) {
        sink.DispatchFrame(rx);
    } else {
        ++rx.counters.badChecksums;
    }
    rx.inFrame = 0;
    rx.expectedLength = 0;
    rx.rxCount = 0;
}

// The frame sum of count bytes, eight at a time: each 64-bit word adds its bytes in pairs into
// four 16-bit lanes (at most 2 * 255 a word, so a frame's 32 words cannot carry out of a lane),
// and the lanes are added modulo 65536 at the end, as the checksum is.
std::uint16_t FastSum(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t lanes = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
    }
    const auto sum = static_cast<std::uint16_t>((lanes * 0x0001000100010001ull) >> 48);
    return static_cast<std::uint16_t>(sum + FrameSum(bytes + i, count - i));
}

// Copies a frame (at least 8 bytes) in fixed-size pieces, the last one overlapping: a memcpy of
// a length this small and variable becomes a slow string move.
void CopyFrame(std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        std::memcpy(out + i, in + i, 16);
    }
    if (i == length) {
        return;
    }
    if (length >= 16) {
        std::memcpy(out + length - 16, in + length - 16, 16);
    } else {
        std::memcpy(out, in, 8);
        std::memcpy(out + length - 8, in + length - 8, 8);
    }
}

// A frame whose header and checksum lie whole in the event: checked where it lies and copied
// once, instead of gathered into rxBuffer in two steps.
void TakeWholeFrame(FrameReceiver& rx, const std::uint8_t* frame, std::size_t length,
                    FrameSink& sink) {
    static_assert(minFrameLength >= 8);
    CopyFrame(rx.rxBuffer.data(), frame, length);
    if (FastSum(frame, length - 2) == (frame[length - 2] << 8 | frame[length - 1])) {
        rx.inFrame = 1;
        rx.expectedLength = static_cast<std::int32_t>(length);
        rx.rxCount = static_cast<std::int32_t>(length);
        sink.DispatchFrame(rx);
        rx.inFrame = 0;
        rx.expectedLength = 0;
        rx.rxCount = 0;
    } else {
        ++rx.counters.badChecksums;
    }
}

} // namespace

void AVS1ReceiveData(FrameReceiver& rx, const std::uint8_t* data, std::size_t length,
                     FrameSink& sink) {
    rx.counters.bytesReceived += length;
    std::size_t i = 0;
    while (i < length) {
        if (rx.inFrame) {
            const auto need = static_cast<std::size_t>(rx.expectedLength - rx.rxCount);
            const std::size_t take = std::min(need, length - i);
            std::memcpy(rx.rxBuffer.data() + rx.rxCount, data + i, take);
            rx.rxCount += static_cast<std::int32_t>(take);
            i += take;
            if (rx.rxCount == rx.expectedLength) {
                EndFrame(rx, sink);
            }
            continue;
        }
        if (rx.rxCount == 0) {
            const auto* start =
                static_cast<const std::uint8_t*>(std::memchr(data + i, startByte, length - i));
            if (start == nullptr) {
                rx.counters.bytesSkipped += length - i;
                return;
            }
            rx.counters.bytesSkipped += static_cast<std::uint64_t>(start - (data + i));
            i = static_cast<std::size_t>(start - data);
            // A header that lies whole in the event is judged where it lies; a rejected one
            // drops its start byte, and the hunt goes on from the next byte.
            if (length - i >= headerSize) {
                const std::uint8_t* header = data + i;
                const std::uint8_t frameLength = header[lengthAt];
                if (frameLength < minFrameLength || HeaderCheck(header) != header[headerCheckAt]) {
                    ++rx.counters.badHeaders;
                    ++rx.counters.bytesSkipped;
                    ++i;
                    continue;
                }
                if (length - i >= frameLength) {
                    TakeWholeFrame(rx, header, frameLength, sink);
                    i += frameLength;
                    continue;
                }
            }
        }
        const std::size_t take =
            std::min(headerSize - static_cast<std::size_t>(rx.rxCount), length - i);
        std::memcpy(rx.rxBuffer.data() + rx.rxCount, data + i, take);
        rx.rxCount += static_cast<std::int32_t>(take);
        i += take;
        if (rx.rxCount < static_cast<std::int32_t>(headerSize)) {
            return;
        }
        if (HeaderPasses(rx)) {
            rx.inFrame = 1;
            rx.expectedLength = rx.rxBuffer[lengthAt];
        } else {
            DropToNextStart(rx);
        }
    }
}

} // namespace proto
