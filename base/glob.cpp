/*
 * Compiles a glob pattern once into tokens over decoded code points and then matches texts against
 * those tokens. The pattern and the text pass through the same lenient decoder, so an invalid byte
 * on either side is one character. A parse failure clears valid_ and stops the constructor with
 * the tokens incomplete, and matches then returns false for every text. Matching walks tokens and
 * characters together and remembers only the most recent star for backtracking.
 */
#include "base/glob.h"

#include <algorithm>
#include <cstdint>

namespace mirel {
namespace {

// Decodes UTF-8 leniently: a byte that does not begin a well-formed sequence
// stands for itself, so that no input is refused or lost.
std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3
    // and 11110xxx gives 4. A continuation byte or any other pattern gives 0, which fails the
    // check below.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // Keeps the payload bits of the lead byte; when len is 0 this value is never used, because ok
    // is false.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (ok) {
      static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // kMin is indexed by sequence length. The overlong pair 0xC1 0x81 decodes to 0x41, which is
      // below 0x80, so it is rejected; 0xC1 and then 0x81 each become a character of their own.
      ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) {
      out.push_back(b);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace

Glob::Glob(std::string_view pattern) : pattern_(pattern) {
  std::u32string p = decode(pattern);
  for (std::size_t i = 0; i < p.size(); ++i) {
    Token t{};
    switch (p[i]) {
      case U'*':
        // Consecutive stars match what one star matches.
        if (!tokens_.empty() && tokens_.back().kind == Token::Kind::any_run) continue;
        t.kind = Token::Kind::any_run;
        break;
      case U'?':
        t.kind = Token::Kind::any_one;
        break;
      case U'[': {
        t.kind = Token::Kind::set;
        std::size_t j = i + 1;
        if (j < p.size() && p[j] == U'!') {
          t.negated = true;
          ++j;
        }
        bool first = true;
        bool closed = false;
        while (j < p.size()) {
          // A "]" right after "[" or "[!" is taken as a member, so "[]]" matches "]" and "[!]a]"
          // matches any character except "]" and "a".
          if (p[j] == U']' && !first) {
            closed = true;
            break;
          }
          first = false;
          char32_t lo = p[j];
          // A "-" forms a range only when a member that is not "]" follows it. In "[a-]" the "-"
          // is a plain member, while "[z-a]" fails because its bounds are reversed.
          if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
            char32_t hi = p[j + 2];
            if (hi < lo) {
              valid_ = false;
              return;
            }
            t.ranges.push_back({lo, hi});
            j += 3;
          } else {
            t.ranges.push_back({lo, lo});
            ++j;
          }
        }
        if (!closed) {
          valid_ = false;
          return;
        }
        // i is left on the closing "]", and the for loop's increment moves past it.
        i = j;
        break;
      }
      default:
        t.kind = Token::Kind::literal;
        t.ch = p[i];
    }
    tokens_.push_back(std::move(t));
  }
}

bool Glob::token_matches(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Token::Kind::literal:
      return token.ch == c;
    case Token::Kind::any_one:
      return true;
    case Token::Kind::set: {
      bool in = std::any_of(token.ranges.begin(), token.ranges.end(),
                            [c](const Range& r) { return c >= r.first && c <= r.last; });
      // Comparing against negated flips the test: a plain set matches when c lies in some range, a
      // "[!...]" set when c lies in none.
      return in != token.negated;
    }
    // matches handles stars before it ever calls this function, so a star is never compared with a
    // character here.
    case Token::Kind::any_run:
      break;
  }
  return false;
}

bool Glob::matches(std::string_view text) const {
  if (!valid_) return false;
  std::u32string s = decode(text);
  // Single-star backtracking: on a mismatch, let the most recent star absorb
  // one more character. Linear in practice, quadratic at worst, never more.
  std::size_t ti = 0, si = 0;
  // SIZE_MAX means no star has been seen yet, so a mismatch before the first star fails at once.
  std::size_t star_t = SIZE_MAX, star_s = 0;
  while (si < s.size()) {
    if (ti < tokens_.size() && tokens_[ti].kind == Token::Kind::any_run) {
      star_t = ti++;
      star_s = si;
    } else if (ti < tokens_.size() && token_matches(tokens_[ti], s[si])) {
      ++ti;
      ++si;
    } else if (star_t != SIZE_MAX) {
      // Restarts after the star with one more character given to it. For "a*b" against "axxb", the
      // star first takes nothing, 'x' fails against 'b', and star_s advances until the 'b' lines
      // up.
      ti = star_t + 1;
      si = ++star_s;
    } else {
      return false;
    }
  }
  while (ti < tokens_.size() && tokens_[ti].kind == Token::Kind::any_run) ++ti;
  // Once the text is used up, only trailing stars may remain, so "ab*" matches "ab" but "ab?" does
  // not.
  return ti == tokens_.size();
}

}  // namespace mirel
