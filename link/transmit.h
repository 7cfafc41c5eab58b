#pragma once
#include "link/block_writer.h"

#include <array>
#include <cstdint>
#include <functional>

namespace proto {

// The frame being sent; 132 bytes hold the largest write frame (122 payload bytes).
struct TxBuffer {
    std::array<std::uint8_t, 132> txBuffer{};
    std::int32_t txLength = 0;
};

inline constexpr std::uint16_t kMaxWritePayload = 122;

// Builds requests in the transmit buffer and hands them to the port. No reply is awaited; each
// send returns whether the port took the frame.
class TransmitPath {
  public:
    TransmitPath(TxBuffer& tx, BlockWriter& port, std::function<void()> pumpEvents = {})
        : m_tx(tx), m_port(port), m_pumpEvents(std::move(pumpEvents)) {}

    bool SendReadAllRequest();
    // n from 1 to 122; anything else is refused without sending.
    bool SendWriteFrame(std::uint8_t objectHigh, std::uint8_t objectLow, std::uint16_t n,
                        const std::uint8_t* data);
    bool SendCommitRequest();
    bool SendTxBuffer();

  private:
    TxBuffer& m_tx;
    BlockWriter& m_port;
    std::function<void()> m_pumpEvents;
};

} // namespace proto
