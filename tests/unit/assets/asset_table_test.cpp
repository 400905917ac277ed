#include "assets/asset_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tables.h"

namespace mirel::assets {
namespace {

using testing::bytes;
using testing::kFallbackPage;
using testing::text;

std::string read_fixture(const std::string& rel) {
  std::ifstream in(std::string(MIREL_FIXTURE_FRONTEND) + "/" + rel, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetKey, FollowsTheWindowsPathRules) {
  struct Row {
    std::string_view path;
    std::string_view key;
  } rows[] = {
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"./index.html", "/index.html"},
      {"\\index.html", "/index.html"},
      {"a\\\\b//c/", "/a/b/c"},
      {"/./a/./b/.", "/a/b"},
      {"../a/..", "/../a/.."},
      {"a/../b", "/a/../b"},
      {"", "/"},
      {"/", "/"},
      {"\\/.\\", "/"},
      {"C:\\x\\y", "C:/x/y"},
      {"C:x", "C:/x"},
      {"\\\\server\\share\\x", "\\\\server\\share/x"},
      {"//server/share", "//server/share/"},
      {"//server", "/server"},  // no share: not a prefix
      {"///x", "/x"},
  };
  for (const auto& r : rows) EXPECT_EQ(asset_key(r.path), r.key) << "path: " << r.path;
}

TEST(AssetTable, LooksUpTheFallbackPageByExactKey) {
  const AssetTable table = dist_asset_table();
  struct Row {
    std::string_view path;
    bool found;
  } rows[] = {
      {"/index.html", true},  {"index.html", true},   {"./index.html", true}, {"\\index.html", true},
      {"//index.html", true}, {"/INDEX.HTML", false}, {"/Index.html", false}, {"/index.htm", false},
      {"/", false},           {"", false},            {"/index.html.", false}, {"/../index.html", false},
  };
  for (const auto& r : rows) {
    auto got = table.get(r.path);
    if (r.found) {
      ASSERT_TRUE(got) << "path: " << r.path;
      EXPECT_EQ(text(*got), kFallbackPage) << "path: " << r.path;
    } else {
      EXPECT_FALSE(got) << "path: " << r.path;
    }
  }
}

TEST(AssetTable, EveryLookUpReturnsAFreshBuffer) {
  const AssetTable table = dist_asset_table();
  auto first = table.get("/index.html");
  ASSERT_TRUE(first);
  (*first)[0] = 'X';
  EXPECT_EQ(text(*table.get("/index.html")), kFallbackPage);
}

TEST(AssetTable, ListsStoredCompressedStreams) {
  const AssetTable dist = dist_asset_table();
  ASSERT_EQ(dist.entries().size(), 1u);
  EXPECT_EQ(dist.entries()[0].key, "/index.html");
  auto stored = dist.entries()[0].compressed;
  EXPECT_NE(std::vector<std::uint8_t>(stored.begin(), stored.end()), bytes(kFallbackPage));
  auto decoded = brotli_decompress(stored);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(text(*decoded), kFallbackPage);

  // Every file of a folder, subfolders included, under its relative path.
  const AssetTable fixture = fixture_asset_table();
  std::map<std::string, std::string> listed;
  for (const auto& e : fixture.entries()) {
    auto d = brotli_decompress(e.compressed);
    ASSERT_TRUE(d) << e.key;
    listed.emplace(std::string(e.key), text(*d));
  }
  std::map<std::string, std::string> expected = {
      {"/docs/index.html", read_fixture("docs/index.html")},
      {"/page.html", read_fixture("page.html")},
      {"/style.css", read_fixture("style.css")},
  };
  EXPECT_EQ(listed, expected);
}

TEST(AssetTable, EveryKeyOfALargeMapHasASlotOfItsOwn) {
  const AssetTable table = many_asset_table();
  std::set<std::string_view> keys;
  for (const auto& e : table.entries()) keys.insert(e.key);
  EXPECT_EQ(keys.size(), table.entries().size());
  EXPECT_GT(table.data().assets_index.displacements.size(), 1u);
  for (int i = 0; i < 150; ++i) {
    std::string key = "/d" + std::to_string(i) + "/f" + std::to_string(i) + ".txt";
    EXPECT_TRUE(keys.count(key)) << key;
    auto got = table.get(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(text(*got), "content " + std::to_string(i));
    EXPECT_FALSE(table.get(key.substr(0, key.size() - 1))) << key;
    EXPECT_FALSE(table.get("/d" + std::to_string(i) + "/f" + std::to_string(i + 1) + ".txt")) << key;
  }
}

TEST(AssetTable, ADamagedStreamCountsAsMissing) {
  const AssetTable fixture = fixture_asset_table();
  const auto entries = fixture.entries();
  std::size_t page = 0;
  while (entries[page].key != "/page.html") ++page;
  const auto good = std::vector<std::uint8_t>(entries[page].compressed.begin(), entries[page].compressed.end());

  struct Row {
    const char* what;
    std::vector<std::uint8_t> stream;
  };
  std::vector<Row> rows = {
      {"truncated by one byte", {good.begin(), good.end() - 1}},
      {"cut in half", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
      {"empty", {}},
      {"followed by a stray byte", good},
      {"not brotli at all", bytes("<!DOCTYPE html>")},
  };
  rows[3].stream.push_back(0);

  for (const auto& r : rows) {
    std::vector<AssetEntry> damaged(entries.begin(), entries.end());
    damaged[page].compressed = r.stream;
    TableData data = fixture.data();
    data.assets = damaged;
    const AssetTable table(data);
    EXPECT_FALSE(table.get("/page.html")) << r.what;
    EXPECT_FALSE(brotli_decompress(r.stream)) << r.what;
    EXPECT_TRUE(table.get("/style.css")) << r.what;  // the others are untouched
  }
}

TEST(AssetTable, PageHashesGiveGlobalOnesFirst) {
  for (const char* key : {"/index.html", "/", "/other.html"}) EXPECT_TRUE(dist_asset_table().csp_hashes(key).empty());

  static constexpr CspHash global[] = {{CspHashKind::script, "sha256-g1"}, {CspHashKind::style, "sha256-g2"}};
  static constexpr CspHash for_page[] = {{CspHashKind::style, "sha256-p1"}};
  static constexpr PageHashes pages[] = {{"/page.html", for_page}};
  static constexpr Displacement one_bucket[] = {{0, 0}};
  TableData data{};
  data.global_hashes = global;
  data.pages_index = {42, one_bucket};
  data.pages = pages;
  const AssetTable table(data);

  EXPECT_EQ(table.csp_hashes("/page.html"),
            (std::vector<CspHash>{global[0], global[1], for_page[0]}));
  EXPECT_EQ(table.csp_hashes("/other.html"), (std::vector<CspHash>{global[0], global[1]}));
  EXPECT_FALSE(table.get("/page.html"));  // no assets at all
}

}  // namespace
}  // namespace mirel::assets
