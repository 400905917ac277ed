/*
 * Tests the Z85 encoder and the invoke-key generator. Encoding works in four-byte groups that each
 * become five characters, and an input whose length is not a multiple of four gives an empty
 * string. A generated key is twenty characters from the Z85 alphabet, and 64 draws must all
 * differ.
 */
#include "base/z85.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "base/random.h"

namespace mirel {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
  std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  // Eight bytes make two groups, so the result has ten characters.
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EncodesTheExtremesOfAGroup) {
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{0, 0, 0, 0}), "00000");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{}), "");
}

TEST(Z85, RefusesLengthsThatAreNotWholeGroups) {
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{1, 2, 3}), "");
}

TEST(InvokeKey, IsTwentyZ85CharactersAndDiffersEachTime) {
  constexpr std::string_view alphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto key = make_invoke_key();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) EXPECT_NE(alphabet.find(c), std::string_view::npos) << key;
    seen.insert(key);
  }
  // The set drops duplicates, so a size of 64 means no two keys were equal.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace mirel
