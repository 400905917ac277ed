/*
 * Parses version text strictly into core numbers, pre-release identifiers and build metadata,
 * prints versions back, and orders them by precedence. parse first cuts off the build part at the
 * first '+', then the pre-release part at the first '-' of what remains, and checks the core last.
 * Errors in those suffixes are therefore reported before a bad core. Every failure comes back as a
 * message through Result rather than as an exception.
 */
#include "base/semver.h"

#include <algorithm>
#include <charconv>

namespace mirel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

Result<std::uint64_t, std::string> parse_number(std::string_view s, std::string_view what) {
  // Every core number and every numeric pre-release identifier passes through here; empty,
  // non-digit and leading-zero forms are refused, so "01" fails while "0" parses.
  if (s.empty()) return Err(std::string("empty ") + std::string(what) + " version number");
  if (!all_digits(s))
    return Err("invalid character in " + std::string(what) + " version number: \"" + std::string(s) + "\"");
  if (s.size() > 1 && s[0] == '0')
    return Err("invalid leading zero in " + std::string(what) + " version number");
  std::uint64_t v = 0;
  // from_chars reports an error for digit strings beyond 2^64 - 1, for example
  // "18446744073709551616".
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size())
    return Err("value of " + std::string(what) + " version number exceeds u64::MAX");
  return v;
}

// Empty pieces are kept: "1..2" gives "1", "", "2", and an empty string gives one empty piece.
// Callers rely on this to reject empty identifiers and to count components.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    auto dot = s.find('.', start);
    out.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer, std::string> SemVer::parse(std::string_view text) {
  if (text.empty()) return Err(std::string("empty string, expected a semver version"));
  SemVer v;
  // The first '+' starts build metadata; any later '+' ends up inside it and fails the character
  // check.
  auto plus = text.find('+');
  std::string_view build;
  if (plus != std::string_view::npos) {
    build = text.substr(plus + 1);
    text = text.substr(0, plus);
    for (auto id : split_dots(build)) {
      if (id.empty()) return Err(std::string("empty identifier segment in build metadata"));
      if (!std::all_of(id.begin(), id.end(), is_ident_char))
        return Err("invalid character in build metadata: \"" + std::string(id) + "\"");
      v.build.emplace_back(id);
    }
  }
  // The search runs after the build part is removed, so a '-' in build metadata never starts a
  // pre-release. Later dashes stay inside identifiers, so "1.0.0-rc-1" has the single identifier
  // "rc-1".
  auto dash = text.find('-');
  std::string_view core = text.substr(0, dash);
  if (dash != std::string_view::npos) {
    for (auto id : split_dots(text.substr(dash + 1))) {
      if (id.empty()) return Err(std::string("empty identifier segment in pre-release identifier"));
      if (!std::all_of(id.begin(), id.end(), is_ident_char))
        return Err("invalid character in pre-release identifier: \"" + std::string(id) + "\"");
      // All-digit identifiers are stored as numbers so they compare numerically; "rc" stays a
      // string, and "01" is refused for its leading zero.
      if (all_digits(id)) {
        auto n = parse_number(id, "pre-release");
        if (!n) return Err(n.error());
        v.pre.emplace_back(*n);
      } else {
        v.pre.emplace_back(std::string(id));
      }
    }
  }
  auto parts = split_dots(core);
  if (parts.size() != 3)
    return Err("unexpected number of version components (" + std::to_string(parts.size()) +
               "), expected major.minor.patch");
  const char* names[] = {"major", "minor", "patch"};
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto n = parse_number(parts[i], names[i]);
    if (!n) return Err(n.error());
    *fields[i] = *n;
  }
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre.size(); ++i) {
    // Numbers print without padding, matching what parse accepts, so parsing the printed text
    // gives an equal version.
    s += i == 0 ? '-' : '.';
    if (auto* n = std::get_if<std::uint64_t>(&pre[i]))
      s += std::to_string(*n);
    else
      s += std::get<std::string>(pre[i]);
  }
  for (std::size_t i = 0; i < build.size(); ++i) {
    s += i == 0 ? '+' : '.';
    s += build[i];
  }
  return s;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A version without pre-release identifiers outranks one with them.
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto& x = a.pre[i];
    const auto& y = b.pre[i];
    if (x.index() != y.index())  // numeric identifiers rank below alphanumeric ones
      return x.index() < y.index() ? std::strong_ordering::less : std::strong_ordering::greater;
    // Identifiers of the same kind compare by value: numbers numerically, strings by character
    // order, so 2 < 11 and "alpha" < "beta".
    if (auto c = x <=> y; c != 0) return c;
  }
  // When one list is a prefix of the other, the longer one ranks higher, so 1.0.0-alpha <
  // 1.0.0-alpha.1.
  return a.pre.size() <=> b.pre.size();
}

}  // namespace mirel
