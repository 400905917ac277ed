#pragma once
// UTF-8 decoding that never fails: what a page or a request sends is bytes,
// and a bad sequence must not stop the rest from being read.

#include <string>
#include <string_view>

namespace mirel {

// Re-encodes `bytes` as well-formed UTF-8. Each maximal subpart of an invalid
// sequence (the longest prefix that could have started a valid one, or a single
// byte) becomes one U+FFFD, as the WHATWG Encoding standard's decoder does.
std::string utf8_decode_lossy(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlongs, at most U+10FFFF).
bool utf8_is_valid(std::string_view bytes);

// Appends the UTF-8 form of a scalar value; surrogates and values past
// U+10FFFF are written as U+FFFD.
void utf8_append(std::string& out, char32_t code_point);

}  // namespace mirel
