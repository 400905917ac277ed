#pragma once
// Z85 (ZeroMQ RFC 32): four bytes, read big-endian, become five characters.

#include <cstdint>
#include <span>
#include <string>

namespace mirel {

// The input length must be a multiple of four; other lengths are not
// encodable in Z85 and yield an empty text.
std::string z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace mirel
