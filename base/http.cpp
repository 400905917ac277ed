/*
 * Finds a header by name, ignoring ASCII case, and returns a pointer into the caller's vector or
 * nullptr.
 */
#include "base/http.h"

#include <algorithm>

namespace mirel {

namespace {
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

const Header* find_header(const Headers& headers, std::string_view name) {
  auto same = [name](const Header& h) {
    // ranges::equal also compares lengths, so "Host" never matches "Hosts".
    return std::ranges::equal(h.name, name, [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
  };
  auto it = std::ranges::find_if(headers, same);
  return it == headers.end() ? nullptr : &*it;
}

}  // namespace mirel
