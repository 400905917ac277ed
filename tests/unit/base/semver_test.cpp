/*
 * Checks SemVer::parse and comparison against the Semantic Versioning rules. Valid strings
 * round-trip through to_string, and the parts land in major, minor, patch, pre and build, with
 * digit-only pre-release identifiers held as integers. Invalid forms are rejected, and ordering
 * follows precedence while ignoring build metadata.
 */
#include "base/semver.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirel {
namespace {

TEST(SemVer, ParsesAndFormatsBackToTheSameText) {
  // The last case is the largest 64-bit unsigned major; one more is rejected in the next test.
  for (const char* text : {"0.1.0", "1.2.3", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0-x.7.z.92",
                           "1.0.0-x-y-z.--", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
                           "1.0.0+21AF26D3----117B344092BD", "18446744073709551615.0.0"}) {
    auto v = SemVer::parse(text);
    ASSERT_TRUE(v) << text << ": " << v.error();
    EXPECT_EQ(v->to_string(), text);
  }
}

TEST(SemVer, KeepsTheParts) {
  auto v = SemVer::parse("2.10.3-rc.11+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 2u);
  EXPECT_EQ(v->minor, 10u);
  EXPECT_EQ(v->patch, 3u);
  ASSERT_EQ(v->pre.size(), 2u);
  // Pre-release identifiers are a variant: digit-only ones are held as uint64, others as strings,
  // which lets 11 sort after 2 in the precedence chain.
  EXPECT_EQ(std::get<std::string>(v->pre[0]), "rc");
  EXPECT_EQ(std::get<std::uint64_t>(v->pre[1]), 11u);
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "7"}));
}

TEST(SemVer, RejectsWhatTheStandardForbids) {
  // Covers missing or extra parts, leading zeros in numeric parts, empty identifiers, disallowed
  // characters, surrounding spaces, a v prefix and non-ASCII build text.
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-01", "1.2.3-",
                           "1.2.3-a..b", "1.2.3+", "1.2.3+a..b", "1.2.3-a_b", "v1.2.3", " 1.2.3", "1.2.3 ",
                           "1.-2.3", "18446744073709551616.0.0", "1.2.3+é"}) {
    EXPECT_FALSE(SemVer::parse(text)) << '"' << text << '"';
  }
}

TEST(SemVer, LeadingZerosAreAllowedInBuildMetadataAndAlphanumericPreRelease) {
  EXPECT_TRUE(SemVer::parse("1.0.0+001"));
  EXPECT_TRUE(SemVer::parse("1.0.0-0a"));
}

TEST(SemVer, PrecedenceFollowsTheStandardsExampleChain) {
  std::vector<const char*> chain = {"1.0.0-alpha",      "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                    "1.0.0-beta.2",     "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                                    "1.0.1",            "1.1.0",         "2.0.0"};
  // Only adjacent pairs are compared, in both directions, so both operator< and operator> are
  // exercised.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    auto a = SemVer::parse(chain[i]).value();
    auto b = SemVer::parse(chain[i + 1]).value();
    EXPECT_LT(a, b) << chain[i] << " < " << chain[i + 1];
    EXPECT_GT(b, a);
  }
}

TEST(SemVer, BuildMetadataDoesNotAffectPrecedence) {
  EXPECT_EQ(SemVer::parse("1.0.0+a").value(), SemVer::parse("1.0.0+b").value());
  // Braces build the value directly; empty pre-release and build lists compare equal to a parsed
  // 0.1.0.
  EXPECT_EQ(SemVer::parse("0.1.0").value(), (SemVer{0, 1, 0, {}, {}}));
}

}  // namespace
}  // namespace mirel
