#include "base/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace mirel {
namespace {

TEST(Glob, MatchesLabels) {
  struct Row {
    const char* pattern;
    std::string text;
    bool match;
  };
  const Row rows[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"", "", true},
      {"", "main", false},
      {"*", "", true},
      {"*", "anything/at:all", true},
      {"view-*", "view-1", true},
      {"view-*", "view-", true},
      {"view-*", "view", false},
      {"*-x", "view-x", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyycd", false},
      {"a**c", "abc", true},
      {"?ain", "main", true},
      {"?ain", "ain", false},
      {"[mn]ain", "nain", true},
      {"[!m]ain", "main", false},
      {"[!m]ain", "rain", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[*]", "*", true},
      {"[*]", "a", false},
      {"[?]", "?", true},
      {"[-a]", "-", true},
      // One character is one code point, whatever its UTF-8 length.
      {"fen?tre", "fen\xC3\xAAtre", true},
      {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
      {"fen\xC3\xAAtre", "fen\xC3\xAAtre", true},
      // An ill-formed byte is a character of its own.
      {"?", "\xFF", true},
      {"??", "\xC3", false},
      {"a?b", "a\xC3" "b", true},
      // Many stars against a long near-miss finish quickly.
      {"*a*a*a*a*a*a*a*a*b", std::string(5000, 'a'), false},
  };
  for (const Row& r : rows) {
    Glob g(r.pattern);
    EXPECT_TRUE(g.valid()) << r.pattern;
    EXPECT_EQ(g.matches(r.text), r.match) << r.pattern << " vs " << r.text;
  }
}

TEST(Glob, UnparseablePatternsMatchNothing) {
  for (const char* pattern : {"[", "[abc", "main[", "[!", "[]", "[z-a]"}) {
    Glob g(pattern);
    EXPECT_FALSE(g.valid()) << pattern;
    for (const char* text : {"", "main", "a", "[", "[abc", "z"}) EXPECT_FALSE(g.matches(text)) << pattern;
  }
}

}  // namespace
}  // namespace mirel
