/*
 * Assembles one outgoing frame in the caller's buffer, with a header check byte and a closing
 * two-byte checksum.
 */
#include "link/frame.h"

#include <cstring>

namespace proto {

std::size_t BuildFrame(std::uint8_t control, std::uint16_t objectId, const std::uint8_t* payload,
                       std::size_t n, std::uint8_t* out) {
    const std::size_t length = n + minFrameLength;
    out[0] = startByte;
    out[1] = prefix1;
    out[2] = prefix2;
    out[controlByteAt] = control;
    out[objectHighAt] = static_cast<std::uint8_t>(objectId >> 8);
    out[objectLowAt] = static_cast<std::uint8_t>(objectId & 0xFF);
    out[lengthAt] = static_cast<std::uint8_t>(length);
    // Needs bytes 1 to 6 in place; a read-all request sums to 0x12E, kept as 0x2E.
    out[headerCheckAt] = HeaderCheck(out);
    // Requests without payload pass a null pointer, which memcpy must not get.
    if (n > 0) {
        std::memcpy(out + headerSize, payload, n);
    }
    // Covers the header check byte too, so it comes after it: 0x01DA for a read-all request.
    const std::uint16_t sum = FrameSum(out, length - 2);
    out[length - 2] = static_cast<std::uint8_t>(sum >> 8);
    out[length - 1] = static_cast<std::uint8_t>(sum & 0xFF);
    return length;
}

} // namespace proto
