/*
 * Builds each request in the one shared transmit buffer, then hands it to the port and lets the
 * owner's events run.
 */
#include "link/transmit.h"

#include "link/frame.h"

namespace proto {

bool TransmitPath::SendReadAllRequest() {
    m_tx.txLength = static_cast<std::int32_t>(
        BuildFrame(cmdReadAll, statusObjectId, nullptr, 0, m_tx.txBuffer.data()));
    return SendTxBuffer();
}

bool TransmitPath::SendWriteFrame(std::uint8_t objectHigh, std::uint8_t objectLow, std::uint16_t n,
                                  const std::uint8_t* data) {
    // Checked before the buffer is touched: 122 payload bytes and 10 of framing fill its 132 bytes
    // exactly.
    if (n < 1 || n > kMaxWritePayload) {
        return false;
    }
    const auto objectId = static_cast<std::uint16_t>(objectHigh << 8 | objectLow);
    m_tx.txLength =
        static_cast<std::int32_t>(BuildFrame(cmdWrite, objectId, data, n, m_tx.txBuffer.data()));
    return SendTxBuffer();
}

bool TransmitPath::SendCommitRequest() {
    m_tx.txLength = static_cast<std::int32_t>(
        BuildFrame(cmdCommit, statusObjectId, nullptr, 0, m_tx.txBuffer.data()));
    return SendTxBuffer();
}

// The events run even when the port refused the frame. They may send again and overwrite the
// buffer, so nothing is read from it afterwards.
bool TransmitPath::SendTxBuffer() {
    const bool taken =
        m_port.writeBlock(m_tx.txBuffer.data(), static_cast<std::uint16_t>(m_tx.txLength));
    if (m_pumpEvents) {
        m_pumpEvents();
    }
    return taken;
}

} // namespace proto
