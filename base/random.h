#pragma once
// The operating system's cryptographic random source.

#include <cstdint>
#include <span>
#include <string>

namespace mirel {

// Fills the buffer or throws std::system_error: a key that is not random must
// never be used.
void os_random(std::span<std::uint8_t> out);

// The per-process invoke key: 16 random bytes as 20 Z85 characters. It must
// never be written to a log, a file or standard error.
std::string make_invoke_key();

}  // namespace mirel
