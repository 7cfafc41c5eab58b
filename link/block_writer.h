#pragma once
#include <cstdint>

namespace proto {

// Where the transmit path hands a finished frame. The implementation copies the bytes before it
// returns and writes blocks in call order; false means nothing was sent (port closed, count 0).
class BlockWriter {
  public:
    virtual ~BlockWriter() = default;
    virtual bool writeBlock(const std::uint8_t* data, std::uint16_t count) = 0;
};

} // namespace proto
