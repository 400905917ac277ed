// Percent-decoding and lossy UTF-8 decoding of request paths.
#include <gtest/gtest.h>

#include <string>

#include "base/percent.h"
#include "base/utf8.h"

namespace {

using namespace std::string_literals;

TEST(PercentDecode, Table) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"/plain/path", "/plain/path"},
      {"a%2Fb%2fc", "a/b/c"},
      {"%41%42", "AB"},
      {"%e2%82%AC", "\xE2\x82\xAC"},
      {"%2541", "%41"},  // decoded once, never twice
      {"%%41", "%A"},
      {"%", "%"},
      {"%4", "%4"},
      {"a%", "a%"},
      {"%zz%4g%g4", "%zz%4g%g4"},
      {"%00x", "\0x"s},
      {"%FF%fe", "\xFF\xFE"},  // bytes, not text
      {"+", "+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(mirel::percent_decode(c.in), c.out);
  }
}

TEST(Utf8DecodeLossy, MaximalSubpartsBecomeOneReplacementEach) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"ascii", "ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\0a"s, "\0a"s},
      {"\xC3", R},                               // truncated at the end
      {"\xE2\x82", R},                           // one subpart, one replacement
      {"\xE2\x82" "A", R + "A"},                 // the breaking byte is read again
      {"\xF0\x9F\x98", R},
      {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", R + "\xF0\x9F\x98\x80"},
      {"\x80", R},                               // lone continuation byte
      {"\x80\xBF", R + R},
      {"\xC0\xAF", R + R},                       // overlong
      {"\xE0\x80\xAF", R + R + R},               // overlong three-byte form
      {"\xED\xA0\x80", R + R + R},               // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},       // above U+10FFFF
      {"\xF5\xFF\xFE", R + R + R},
      {"a\xE0" "b", "a" + R + "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(mirel::utf8_decode_lossy(c.in), c.out);
    EXPECT_EQ(mirel::utf8_is_valid(c.in), c.in == c.out);
  }
}

TEST(Utf8DecodeLossy, PercentDecodedPathToText) {
  // The way request paths are read: bytes first, then text.
  EXPECT_EQ(mirel::utf8_decode_lossy(mirel::percent_decode("/caf%C3%A9/%C3")), "/caf\xC3\xA9/\xEF\xBF\xBD");
}

}  // namespace
