// The URL parser against the web platform's public URL test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base/url.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using mirel::url::parse;
using mirel::url::Url;

const fs::path kDataDir = MIREL_WPT_URL_DIR;

// The data holds lone UTF-16 surrogates as "\uD800" escapes, which a UTF-8
// JSON reader refuses. A browser would see them as U+FFFD after conversion to
// scalar values, so they are rewritten to that before parsing.
std::string replace_lone_surrogates(const std::string& text) {
  auto hex4 = [&](std::size_t at, unsigned* out) {
    if (at + 4 > text.size()) return false;
    unsigned v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = text[i];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    *out = v;
    return true;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    unsigned unit = 0;
    if (text[i + 1] != 'u' || !hex4(i + 2, &unit) || unit < 0xD800 || unit > 0xDFFF) {
      out.append(text, i, 2);  // any other escape, including "\\", passes whole
      ++i;
      continue;
    }
    unsigned low = 0;
    if (unit <= 0xDBFF && i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' && hex4(i + 8, &low) &&
        low >= 0xDC00 && low <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
      continue;
    }
    out += "\\uFFFD";
    i += 5;
  }
  return out;
}

json load(const char* name) {
  std::ifstream file(kDataDir / name, std::ios::binary);
  std::stringstream ss;
  ss << file.rdbuf();
  return json::parse(replace_lone_surrogates(ss.str()));
}

class UrlWpt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kDataDir)) GTEST_SKIP() << "URL test data not found at " << kDataDir;
  }
  json data(const char* name) {
    const auto path = kDataDir / name;
    EXPECT_TRUE(fs::is_regular_file(path)) << path << " is missing from the test data folder";
    return fs::is_regular_file(path) ? load(name) : json::array();
  }
};

std::string describe(const json& c) {
  std::string s = "input " + c["input"].dump();
  if (c.contains("base") && !c["base"].is_null()) s += " base " + c["base"].dump();
  return s;
}

// The URL standard's API parts, in the names the data uses.
void expect_parts(const Url& u, const json& c) {
  EXPECT_EQ(u.href(), c["href"].get<std::string>());
  EXPECT_EQ(u.protocol(), c["protocol"].get<std::string>());
  EXPECT_EQ(u.username, c["username"].get<std::string>());
  EXPECT_EQ(u.password, c["password"].get<std::string>());
  EXPECT_EQ(u.host_port(), c["host"].get<std::string>());
  EXPECT_EQ(u.hostname(), c["hostname"].get<std::string>());
  EXPECT_EQ(u.port_text(), c["port"].get<std::string>());
  EXPECT_EQ(u.pathname(), c["pathname"].get<std::string>());
  EXPECT_EQ(u.search(), c["search"].get<std::string>());
  EXPECT_EQ(u.hash(), c["hash"].get<std::string>());
  if (c.contains("origin")) {
    EXPECT_EQ(u.origin(), c["origin"].get<std::string>());
  }
}

TEST_F(UrlWpt, UrlTestData) {
  for (const auto& c : data("urltestdata.json")) {
    if (!c.is_object()) continue;
    SCOPED_TRACE(describe(c));
    const auto input = c["input"].get<std::string>();
    std::optional<Url> base;
    if (!c["base"].is_null()) {
      auto b = parse(c["base"].get<std::string>());
      ASSERT_TRUE(b.ok()) << "base does not parse";
      base = *b;
    }
    auto u = parse(input, base ? &*base : nullptr);
    if (c.value("failure", false)) {
      EXPECT_FALSE(u.ok()) << "parsed as " << (u.ok() ? u->href() : "");
      continue;
    }
    ASSERT_TRUE(u.ok()) << u.error().description;
    expect_parts(*u, c);
    // A serialised URL reads back as the same URL.
    auto again = parse(u->href());
    ASSERT_TRUE(again.ok()) << "href " << u->href() << ": " << again.error().description;
    EXPECT_EQ(again->href(), u->href());
  }
}

// Hosts through the whole parser, as a page would give them. Returns whether
// the URL came out as expected; with `report` set, each difference is a test
// failure.
bool check_host_case(const std::string& host_input, const json& expected, bool report) {
  auto u = parse("https://" + host_input + "/x");
  if (expected.is_null()) {
    if (report) {
      EXPECT_FALSE(u.ok()) << "parsed as " << (u.ok() ? u->href() : "");
    }
    return !u.ok();
  }
  if (!u.ok()) {
    if (report) ADD_FAILURE() << u.error().description;
    return false;
  }
  const auto out = expected.get<std::string>();
  const bool same = u->host_port() == out && u->hostname() == out && u->pathname() == "/x" &&
                    u->href() == "https://" + out + "/x";
  if (report) {
    EXPECT_EQ(u->host_port(), out);
    EXPECT_EQ(u->hostname(), out);
    EXPECT_EQ(u->pathname(), "/x");
    EXPECT_EQ(u->href(), "https://" + out + "/x");
  }
  return same;
}

// Inputs whose expected output follows the UTS 46 mapping data of Unicode 15.1
// or later, which ICU 72 (Unicode 15.0) predates: there these code points are
// disallowed, or U+1E9E maps to "ss" instead of U+00DF.
struct Divergence {
  const char* input;
  const char* reason;
};
constexpr Divergence kIcu72Divergences[] = {
    {"look\xE1\xA0\x8Eout.net", "U+180E is disallowed in Unicode 15.0 data, ignored from 15.1"},
    {"look\xE2\x81\xABout.net", "U+206B is disallowed in Unicode 15.0 data, ignored from 15.1"},
    {"\xD3\x80.com", "U+04C0 is disallowed in Unicode 15.0 data, mapped to U+04CF from 15.1"},
    {"\xF0\xAF\xA1\xA8.com", "U+2F868 is disallowed in Unicode 15.0 data, mapped to U+36FC from 15.1"},
    {"\xE2\x86\x83.com", "U+2183 is disallowed in Unicode 15.0 data, mapped to U+2184 from 15.1"},
    {"\xE1\xBA\x9E.com", "U+1E9E maps to \"ss\" in Unicode 15.0 data, to U+00DF from 15.1"},
    {"\xE1\xBA\x9E.foo.com", "U+1E9E maps to \"ss\" in Unicode 15.0 data, to U+00DF from 15.1"},
};

const Divergence* known_divergence(const std::string& input) {
  for (const auto& d : kIcu72Divergences)
    if (input == d.input) return &d;
  return nullptr;
}

TEST_F(UrlWpt, ToAscii) {
  for (const auto& c : data("toascii.json")) {
    if (!c.is_object()) continue;
    SCOPED_TRACE(describe(c));
    const auto input = c["input"].get<std::string>();
    if (const auto* d = known_divergence(input)) {
      const bool passes = check_host_case(input, c["output"], false);
      std::cout << "toascii.json known divergence " << c["input"].dump() << ": " << d->reason
                << (passes ? " (passes here)" : "") << "\n";
#ifndef _WIN32
      // ICU is the only IDNA here: once it catches up, the entry must go.
      EXPECT_FALSE(passes) << "passes now: remove it from the divergence list";
#endif
      continue;
    }
    check_host_case(input, c["output"], true);
  }
}

TEST_F(UrlWpt, PercentEncodingUtf8) {
  for (const auto& c : data("percent-encoding.json")) {
    if (!c.is_object() || !c["output"].contains("utf-8")) continue;
    SCOPED_TRACE(describe(c));
    const auto in = c["input"].get<std::string>();
    const auto out = c["output"]["utf-8"].get<std::string>();
    auto u = parse("https://doesnotmatter.invalid/?" + in + "#" + in);
    ASSERT_TRUE(u.ok()) << u.error().description;
    EXPECT_EQ(u->search(), "?" + out);
    EXPECT_EQ(u->hash(), "#" + out);
  }
}

// ICU's Unicode version may lag the data's, so this case set is reported, not
// required: the figure and the failing inputs go to the test output.
TEST_F(UrlWpt, IdnaTestV2Report) {
  std::size_t total = 0, passed = 0;
  std::ostringstream failures;
  for (const auto& c : data("IdnaTestV2.json")) {
    if (!c.is_object()) continue;
    auto input = c["input"].get<std::string>();
    if (input.empty()) continue;  // an empty host cannot be written into a URL
    // Characters that end a host are given percent-encoded, so that the whole
    // input reaches the host parser.
    std::string host;
    for (char ch : input) {
      switch (ch) {
        case ':': host += "%3A"; break;
        case '/': host += "%2F"; break;
        case '?': host += "%3F"; break;
        case '#': host += "%23"; break;
        case '\\': host += "%5C"; break;
        default: host.push_back(ch);
      }
    }
    ++total;
    auto u = parse("https://" + host + "/x");
    bool ok;
    if (c["output"].is_null()) {
      ok = !u.ok();
    } else {
      const auto out = c["output"].get<std::string>();
      ok = u.ok() && u->hostname() == out && u->pathname() == "/x" && u->href() == "https://" + out + "/x";
    }
    if (ok) {
      ++passed;
    } else {
      failures << "  " << c["input"].dump() << " expected " << c["output"].dump() << ", got "
               << (u.ok() ? json(u->hostname()).dump() : "failure (" + u.error().description + ")") << "\n";
    }
  }
  std::cout << "IdnaTestV2.json: " << passed << " of " << total << " cases pass\n";
  if (passed != total) std::cout << "failing cases:\n" << failures.str();
}

}  // namespace
