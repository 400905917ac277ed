#include "acl/url_pattern.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace mirel::acl {
namespace {

// Lone UTF-16 surrogate escapes are legal in the data but not in strict
// JSON; they stand for U+FFFD, as in a UTF-16 string read as scalar values.
std::string replace_lone_surrogates(const std::string& text) {
  auto hex4 = [&](std::size_t at) -> int {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    return std::stoi(text.substr(at + 2, 4), nullptr, 16);
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    int u = hex4(i);
    if (u < 0) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      int low = hex4(i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.append(text, i, 12);
        i += 12;
        continue;
      }
    }
    out += (u >= 0xD800 && u <= 0xDFFF) ? std::string("\\uFFFD") : text.substr(i, 6);
    i += 6;
  }
  return out;
}

// Every string-pattern case of the conformance data: what the standard
// refuses, the subset refuses too; what the subset accepts matches as the
// standard says. Cases with a base URL, options or component dictionaries
// are outside the subset and not run.
TEST(UrlPattern, AgreesWithTheConformanceDataWithinTheSubset) {
  std::filesystem::path file = std::filesystem::path(MIREL_TESTDATA_DIR) / "wpt-url" / "urlpatterntestdata.json";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "conformance data not found at " << file;
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json cases = nlohmann::json::parse(replace_lone_surrogates(buffer.str()));

  int compared = 0, refused_as_expected = 0, outside_subset = 0;
  for (const auto& c : cases) {
    const auto& pattern = c["pattern"];
    if (pattern.size() != 1 || !pattern[0].is_string()) continue;
    std::string text = pattern[0].get<std::string>();
    UrlPattern p(text);
    SCOPED_TRACE("pattern " + nlohmann::json(text).dump() + (p.valid() ? "" : " refused: " + p.error()));
    if (c.contains("expected_obj") && c["expected_obj"] == "error") {
      EXPECT_FALSE(p.valid());
      ++refused_as_expected;
      continue;
    }
    if (!p.valid()) {
      ++outside_subset;
      continue;
    }
    if (!c.contains("inputs")) continue;
    const auto& inputs = c["inputs"];
    if (inputs.empty() || inputs.size() > 2 || !inputs[0].is_string() || (inputs.size() == 2 && !inputs[1].is_string()))
      continue;
    std::string input = inputs[0].get<std::string>();
    SCOPED_TRACE("input " + nlohmann::json(input).dump());
    bool expected = !c["expected_match"].is_null();
    std::optional<url::Url> base;
    if (inputs.size() == 2) {
      auto b = url::parse(inputs[1].get<std::string>());
      if (!b) {
        EXPECT_FALSE(expected);
        continue;
      }
      base = std::move(b).value();
    }
    auto url = url::parse(input, base ? &*base : nullptr);
    if (!url) {
      EXPECT_FALSE(expected);
      continue;
    }
    EXPECT_EQ(p.matches(*url), expected);
    ++compared;
  }
  std::cout << "[ INFO     ] " << compared << " matches compared, " << refused_as_expected
            << " errors refused, " << outside_subset << " valid patterns outside the subset\n";
}

}  // namespace
}  // namespace mirel::acl
