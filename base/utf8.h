#pragma once
// UTF-8 decoding that never fails.

#include <string>
#include <string_view>

namespace mirel {

// Returns `bytes` as valid UTF-8: every maximal ill-formed subsequence is
// replaced by U+FFFD (the WHATWG "UTF-8 decode" behaviour), valid text comes
// back unchanged.
std::string utf8_decode_lossy(std::string_view bytes);

}  // namespace mirel
