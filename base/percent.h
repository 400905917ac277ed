#pragma once
// Percent-decoding of byte strings, as request paths and URL hosts need it.

#include <string>
#include <string_view>

namespace mirel {

// "%" followed by two hex digits becomes that byte; any other "%" stays as it
// is. The result is bytes, not text: it may hold NUL or invalid UTF-8, so
// callers that want text pass it through utf8_decode_lossy.
std::string percent_decode(std::string_view input);

}  // namespace mirel
