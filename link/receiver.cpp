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
