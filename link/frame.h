#pragma once
#include <cstddef>
#include <cstdint>

namespace proto {

// The debugger speaks at this rate, 8 data bits, no parity, 1 stop bit.
inline constexpr unsigned lineRate = 115200;

inline constexpr std::uint8_t startByte = 0x7E;
inline constexpr std::uint8_t prefix1 = 0x1F;
inline constexpr std::uint8_t prefix2 = 0x05;
inline constexpr std::uint8_t cmdWrite = 0x00;
inline constexpr std::uint8_t cmdReadAll = 0x01;
inline constexpr std::uint8_t cmdCommit = 0x02;

// Status frames of the debugger and the read-all and commit requests carry this id.
inline constexpr std::uint16_t statusObjectId = 0xA55A;

inline constexpr std::size_t headerSize = 8;
inline constexpr std::size_t minFrameLength = 10; // header + checksum, no payload
inline constexpr std::size_t maxFrameLength = 255;

// Bits of a status frame's control byte.
inline constexpr std::uint8_t statusBusy0Bit = 0x01; // reading
inline constexpr std::uint8_t statusBusy1Bit = 0x02; // writing
inline constexpr std::uint8_t statusFlag2Bit = 0x04;
inline constexpr std::uint8_t statusDebuggerLinkedBit = 0x40;
inline constexpr std::uint8_t statusControllerOnlineBit = 0x80;

// A read-all request is answered by this many counted responses: the eight parameter objects,
// one of them twice.
inline constexpr int responsesPerRead = 9;

// Frame byte positions.
inline constexpr std::size_t controlByteAt = 3;
inline constexpr std::size_t objectHighAt = 4;
inline constexpr std::size_t objectLowAt = 5;
inline constexpr std::size_t lengthAt = 6;
inline constexpr std::size_t headerCheckAt = 7;

// The object id a frame carries.
constexpr std::uint16_t ObjectIdOf(const std::uint8_t* frame) {
    return static_cast<std::uint16_t>(frame[objectHighAt] << 8 | frame[objectLowAt]);
}

// Sum of the first count bytes modulo 65536, the frame checksum.
constexpr std::uint16_t FrameSum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<std::uint16_t>(sum);
}

// Sum of frame bytes 1..6 (the start byte left out), the header check byte.
constexpr std::uint8_t HeaderCheck(const std::uint8_t* frame) {
    return static_cast<std::uint8_t>(FrameSum(frame + 1, headerCheckAt - 1));
}

// Builds one frame into out (room for n + 10 bytes) and returns its length.
// n is at most 245, the most a one-byte length can describe.
std::size_t BuildFrame(std::uint8_t control, std::uint16_t objectId, const std::uint8_t* payload,
                       std::size_t n, std::uint8_t* out);

} // namespace proto
