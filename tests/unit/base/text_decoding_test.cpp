/*
 * Tests two decoders. percent_decode turns each complete %XX escape into its byte in a single pass
 * and leaves incomplete or non-hex escapes as text. utf8_decode_lossy keeps well-formed UTF-8 and
 * replaces each maximal ill-formed subsequence with one replacement sequence.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/percent.h"
#include "base/utf8.h"

namespace mirel {
namespace {

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  struct Row {
    std::string_view in;
    std::string out;
  } rows[] = {
      {"", ""},
      {"/a%20b", "/a b"},
      {"%2F%2f%5C", "//\\"},
      {"%41%4a%4A", "AJJ"},
      {"%00x", std::string("\0x", 2)},
      {"%FF%fe", "\xFF\xFE"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%G1%1G", "%G1%1G"},
      {"%%41", "%A"},
      {"%252F", "%2F"},  // decoded once only
  };
  // In %%41 the first % has no hex pair, so it stays and the second starts %41, giving %A; hex
  // digits match in either case.
  for (const auto& r : rows) EXPECT_EQ(percent_decode(r.in), r.out) << r.in;
}

TEST(Utf8DecodeLossy, ReplacesEachMaximalIllFormedSubsequence) {
  const std::string R = "\xEF\xBF\xBD";
  struct Row {
    std::string in;
    std::string out;
  } rows[] = {
      {"", ""},
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // a byte-order mark is valid text
      {"a\xFFz", "a" + R + "z"},
      {"\x80\xBF", R + R},                          // lone continuation bytes
      {"\xC0\xAF", R + R},                          // overlong
      {"\xE0\x80\xAF", R + R + R},                  // overlong, three bytes
      {"\xED\xA0\x80", R + R + R},                  // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},          // above U+10FFFF
      {"\xF5\x80", R + R},
      {"\xE2\x82", R},                              // truncated at the end
      {"\xE2\x82z", R + "z"},                       // truncated before a letter
      {"\xF0\x9F\x98", R},
      {"\xF0\x9F\x98\xE2\x82\xAC", R + "\xE2\x82\xAC"},
  };
  // Example: F0 9F 98 followed by E2 82 AC is a truncated four-byte prefix, which becomes one
  // replacement, and then a valid three-byte sequence that is kept; bytes that cannot begin a
  // valid sequence are replaced one each.
  for (const auto& r : rows) EXPECT_EQ(utf8_decode_lossy(r.in), r.out);
}

}  // namespace
}  // namespace mirel
