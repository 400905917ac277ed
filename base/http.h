#pragma once
// Header lines as the engine hands them over and takes them back: in order,
// names as sent, values as bytes.

#include <string>
#include <string_view>
#include <vector>

namespace mirel {

struct Header {
  std::string name;
  std::string value;

  friend bool operator==(const Header&, const Header&) = default;
};
using Headers = std::vector<Header>;

// The first header of that name; names compare without regard to ASCII case,
// as HTTP header names do.
const Header* find_header(const Headers& headers, std::string_view name);

}  // namespace mirel
