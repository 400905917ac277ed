#pragma once
// Pieces shared by the URL parser's translation units; not for other modules.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/url.h"

namespace mirel::url::detail {

// Percent-encode sets, each a superset of the one before it on its line:
//   c0_control < fragment
//   c0_control < query < special_query
//   query < path < userinfo
enum class EncodeSet : std::uint8_t { c0_control, fragment, query, special_query, path, userinfo };

struct EncodeTable {
  std::array<std::uint8_t, 256> bits{};
};

constexpr EncodeTable make_encode_table() {
  EncodeTable t;
  auto add = [&t](unsigned char c, EncodeSet s) { t.bits[c] |= static_cast<std::uint8_t>(1u << static_cast<int>(s)); };
  auto add_from = [&](unsigned char c, EncodeSet s) {
    switch (s) {  // a member of a set belongs to every larger one
      case EncodeSet::c0_control:
        add(c, EncodeSet::c0_control);
        add(c, EncodeSet::fragment);
        [[fallthrough]];
      case EncodeSet::query:
        add(c, EncodeSet::query);
        add(c, EncodeSet::special_query);
        [[fallthrough]];
      case EncodeSet::path:
        add(c, EncodeSet::path);
        [[fallthrough]];
      case EncodeSet::userinfo:
        add(c, EncodeSet::userinfo);
        break;
      case EncodeSet::fragment:
        add(c, EncodeSet::fragment);
        break;
      case EncodeSet::special_query:
        add(c, EncodeSet::special_query);
        break;
    }
  };
  for (int c = 0; c < 0x20; ++c) add_from(static_cast<unsigned char>(c), EncodeSet::c0_control);
  for (int c = 0x7F; c < 0x100; ++c) add_from(static_cast<unsigned char>(c), EncodeSet::c0_control);
  for (unsigned char c : std::string_view(" \"<>`")) add(c, EncodeSet::fragment);
  for (unsigned char c : std::string_view(" \"#<>")) add_from(c, EncodeSet::query);
  add('\'', EncodeSet::special_query);
  for (unsigned char c : std::string_view("?^`{}")) add_from(c, EncodeSet::path);
  for (unsigned char c : std::string_view("/:;=@[\\]|")) add_from(c, EncodeSet::userinfo);
  return t;
}

inline constexpr EncodeTable kEncodeTable = make_encode_table();

inline bool in_encode_set(unsigned char c, EncodeSet s) {
  return (kEncodeTable.bits[c] >> static_cast<int>(s)) & 1u;
}

// Appends one byte of UTF-8, percent-encoded when it is in `s`. Bytes of
// non-ASCII code points are in every set, so encoding byte by byte is the same
// as encoding the code point's UTF-8 form.
inline void append_encoded(std::string& out, unsigned char c, EncodeSet s) {
  if (in_encode_set(c, s)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
  } else {
    out.push_back(static_cast<char>(c));
  }
}

inline bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex(int c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline Err<ParseError> fail(std::string_view name, std::string_view why) {
  std::string d(name);
  d += ": ";
  d += why;
  return Err<ParseError>{ParseError{std::move(d)}};
}

// The system's UTS 46 ToASCII on UTF-8 text known to hold non-ASCII. Errors
// that URLs ignore (hyphen placement, empty or long labels, DNS length) are
// already filtered out; anything else is a failure.
Result<std::string, ParseError> idna_to_ascii(std::string_view utf8);

}  // namespace mirel::url::detail
