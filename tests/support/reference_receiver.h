#pragma once
// The receiver's rules written out one byte at a time, the slow obvious way, for the tests and
// the fuzz target to hold the block receiver against.
#include "link/frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

using Frame = std::vector<std::uint8_t>;

// The receiver's rules one byte at a time, with headers whose length byte is below 10 refused.
inline std::vector<Frame> ReferenceFrames(const std::uint8_t* data, std::size_t size) {
    std::vector<Frame> frames;
    std::uint8_t buf[proto::maxFrameLength];
    std::size_t count = 0;
    std::size_t expected = 0;
    for (std::size_t i = 0; i < size; ++i) {
        buf[count++] = data[i];
        if (expected == 0) {
            if (count < proto::headerSize) {
                continue;
            }
            unsigned check = 0;
            for (std::size_t j = 1; j < 7; ++j) {
                check += buf[j];
            }
            if (buf[0] == proto::startByte && (check & 0xFF) == buf[7] &&
                buf[6] >= proto::minFrameLength) {
                expected = buf[6];
            } else {
                std::memmove(buf, buf + 1, proto::headerSize - 1);
                count = proto::headerSize - 1;
            }
            continue;
        }
        if (count < expected) {
            continue;
        }
        unsigned sum = 0;
        for (std::size_t j = 0; j + 2 < expected; ++j) {
            sum += buf[j];
        }
        if ((sum & 0xFFFF) == (static_cast<unsigned>(buf[expected - 2]) << 8 | buf[expected - 1])) {
            frames.emplace_back(buf, buf + expected);
        }
        expected = 0;
        count = 0;
    }
    return frames;
}

} // namespace testsupport
