#include "link/transmit.h"

#include "link/frame.h"

namespace proto {

void TransmitPath::SendReadAllRequest() {
    tx_.txLength = static_cast<std::int32_t>(
        BuildFrame(cmdReadAll, statusObjectId, nullptr, 0, tx_.txBuffer.data()));
    SendTxBuffer();
}

void TransmitPath::SendWriteFrame(std::uint8_t objectHigh, std::uint8_t objectLow, std::uint16_t n,
                                  const std::uint8_t* data) {
    if (n < 1 || n > maxWritePayload) {
        return;
    }
    const auto objectId = static_cast<std::uint16_t>(objectHigh << 8 | objectLow);
    tx_.txLength =
        static_cast<std::int32_t>(BuildFrame(cmdWrite, objectId, data, n, tx_.txBuffer.data()));
    SendTxBuffer();
}

void TransmitPath::SendCommitRequest() {
    tx_.txLength = static_cast<std::int32_t>(
        BuildFrame(cmdCommit, statusObjectId, nullptr, 0, tx_.txBuffer.data()));
    SendTxBuffer();
}

void TransmitPath::SendTxBuffer() {
    // The result is not examined: a closed port drops the frame silently.
    (void)port_.writeBlock(tx_.txBuffer.data(), static_cast<std::uint16_t>(tx_.txLength));
    if (pumpEvents_) {
        pumpEvents_();
    }
}

} // namespace proto
