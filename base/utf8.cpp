/*
 * Validates, repairs and encodes UTF-8 byte strings. The lossy decoder and the validator both walk
 * the input with valid_sequence, which checks one sequence at a time against the well-formed byte
 * ranges. The decoder copies each valid sequence unchanged and writes the replacement bytes once
 * for each invalid maximal subpart. The validator stops at the first invalid one. utf8_append goes
 * the other way, turning one scalar value into its one- to four-byte form.
 */
#include "base/utf8.h"

namespace mirel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `i`, or 0 when the bytes there do
// not start one. `*consumed` receives the maximal-subpart length to skip for an
// invalid sequence (at least 1).
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t* consumed) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  *consumed = 1;
  if (b0 < 0x80) return 1;
  std::size_t needed = 0;
  // These are the bounds for the next continuation byte. Only the first one is narrowed by the
  // lead byte, and that narrowing is what rejects overlong forms, surrogates and values past
  // U+10FFFF.
  unsigned char lower = 0x80, upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    needed = 2;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    needed = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  std::size_t seen = 0;
  while (seen < needed) {
    const std::size_t at = i + 1 + seen;
    // Input that ends mid-sequence counts as one subpart: for example, E2 82 at the very end gives
    // consumed 2, so both bytes become a single replacement.
    if (at >= s.size()) {
      *consumed = 1 + seen;
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < lower || b > upper) {
      // The offending byte is not part of the subpart: it is read again.
      *consumed = 1 + seen;
      return 0;
    }
    // Every continuation byte after the first accepts the full 80..BF range.
    lower = 0x80;
    upper = 0xBF;
    ++seen;
  }
  return 1 + needed;
}

}  // namespace

std::string utf8_decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t len = valid_sequence(bytes, i, &consumed);
    if (len != 0) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append(kReplacement);
      // consumed is at least 1, so the loop always advances.
      i += consumed;
    }
  }
  return out;
}

bool utf8_is_valid(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t consumed = 0;
    const std::size_t len = valid_sequence(bytes, i, &consumed);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

void utf8_append(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace mirel
