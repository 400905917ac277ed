#pragma once
// Glob patterns for labels (window and webview names).
//
//   *        any run of characters, the empty run included
//   ?        exactly one character
//   [abc]    one character of the set; "a-z" inside is a range
//   [!abc]   one character not in the set; a "]" right after "[" or "[!"
//            is a member, which is how a literal "*", "?" or "[" is written
//
// Every other character matches itself, compared by code point. Text and
// pattern are UTF-8; a byte that does not start a valid sequence counts as
// one character of its own. A pattern that does not parse (an unclosed "[",
// a reversed range) matches nothing.

#include <string>
#include <string_view>
#include <vector>

namespace mirel {

class Glob {
 public:
  explicit Glob(std::string_view pattern);

  bool valid() const { return valid_; }
  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Token {
    enum class Kind { literal, any_one, any_run, set } kind;
    char32_t ch = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };
  bool token_matches(const Token& token, char32_t c) const;

  std::string pattern_;
  std::vector<Token> tokens_;
  bool valid_ = true;
};

}  // namespace mirel
