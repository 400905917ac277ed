#pragma once
// Semantic Versioning 2.0.0: strict parsing, precedence and formatting.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace mirel {

struct SemVer {
  // A pre-release identifier is numeric or alphanumeric; the two compare
  // differently, so the parsed form keeps the distinction.
  using Identifier = std::variant<std::uint64_t, std::string>;

  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<Identifier> pre;
  std::vector<std::string> build;

  static Result<SemVer, std::string> parse(std::string_view text);
  std::string to_string() const;

  // Precedence: build metadata is ignored, as the standard requires.
  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }
};

}  // namespace mirel
