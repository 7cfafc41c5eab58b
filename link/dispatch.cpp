/*
 * Routes a completed frame by its object id, reading straight from the receiver's buffer and
 * changing the caller's status, image and counter through references. A status frame ends after
 * decoding and never reaches the block lookup, so it is not counted.
 */
#include "link/dispatch.h"

#include "link/frame.h"

#include <algorithm>
#include <cstring>

namespace proto {

namespace {

void DecodeStatus(const FrameReceiver& rx, LinkStatus& status) {
    const std::uint8_t s = rx.rxBuffer[controlByteAt];
    status.busyFlag0 = (s & statusBusy0Bit) ? 1 : 0;
    status.busyFlag1 = (s & statusBusy1Bit) ? 1 : 0;
    status.statusFlag2 = (s & statusFlag2Bit) ? 1 : 0;
    status.debuggerLinked = (s & statusDebuggerLinkedBit) ? 1 : 0;
    status.controllerOnline = (s & statusControllerOnlineBit) ? 1 : 0;
    // The two bytes after the header, whatever the length: the checksum of a bare status frame.
    status.statusData0 = rx.rxBuffer[headerSize];
    status.statusData1 = rx.rxBuffer[headerSize + 1];
}

} // namespace

void StoreObjectPayload(const FrameReceiver& rx, const settings::Block& block,
                        settings::SettingsImage& image) {
    // Needs expectedLength of at least minFrameLength, or the unsigned subtraction wraps. With 20
    // payload bytes and a capacity of 16, n is 16, and the length byte says 16 too.
    const auto payload = static_cast<std::size_t>(rx.expectedLength) - minFrameLength;
    const std::size_t n = std::min(payload, block.capacity);
    image.bytes[block.lengthAt()] = static_cast<std::uint8_t>(n);
    std::memcpy(image.bytes.data() + block.offset, rx.rxBuffer.data() + headerSize, n);
}

void Dispatcher::DispatchFrame(const FrameReceiver& rx) {
    const std::uint16_t objectId = ObjectIdOf(rx.rxBuffer.data());
    if (objectId == statusObjectId) {
        DecodeStatus(rx, m_status);
        return;
    }
    const settings::Block* block = settings::BlockForObject(objectId);
    if (block == nullptr) {
        return;
    }
    StoreObjectPayload(rx, *block, m_image);
    // Runs after the store and before the count, so the callback finds the new bytes in the image
    // but the old counter.
    if (m_blockStored) {
        m_blockStored(*block);
    }
    ++m_readCounter;
}

} // namespace proto
