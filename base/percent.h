#pragma once
// Percent-decoding of URL components.

#include <string>
#include <string_view>

namespace mirel {

// Replaces every "%" followed by two hexadecimal digits with the byte they
// name; any other "%" stays as it is. The result is bytes, not necessarily
// valid UTF-8.
std::string percent_decode(std::string_view input);

}  // namespace mirel
