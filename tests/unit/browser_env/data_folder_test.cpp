#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "config/identity.h"

namespace mirel::host {
namespace {

namespace fs = std::filesystem;

struct LogCapture {
  std::vector<std::pair<log::Level, std::string>> records;
  LogCapture() {
    log::set_sink([this](log::Level l, std::string_view m) { records.emplace_back(l, std::string(m)); });
  }
  ~LogCapture() { log::set_sink({}); }
};

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("mirel-data-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(WebviewDataFolder, Resolution) {
  const fs::path local = fs::path("C:") / "Users" / "u" / "AppData" / "Local";
  LogCapture log;
  using R = Result<fs::path, std::string>;
  EXPECT_EQ(webview_data_folder(std::nullopt, R(local), config::kIdentifier),
            local / "de.velqoran.mirelauth.desktop");
  EXPECT_EQ(webview_data_folder(fs::path("own"), R(local), config::kIdentifier), fs::path("own"));
  EXPECT_EQ(webview_data_folder(fs::path("own"), R(Err(std::string("no folder"))), config::kIdentifier),
            fs::path("own"));
  EXPECT_TRUE(log.records.empty());

  EXPECT_EQ(webview_data_folder(std::nullopt, R(Err(std::string("Element not found."))), config::kIdentifier),
            std::nullopt);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].first, log::Level::warning);
  EXPECT_EQ(log.records[0].second,
            "failed to resolve the app local data directory, the webview falls back to its default data directory: "
            "Element not found.");
}

TEST(WebviewDataFolder, CreatedWithParentsOrTheIoError) {
  TempDir tmp;
  const fs::path nested = tmp.path / "a" / "b" / "de.velqoran.mirelauth.desktop";
  ensure_data_folder(nested);
  EXPECT_TRUE(fs::is_directory(nested));
  ensure_data_folder(nested);  // an existing folder is kept as it is

  const fs::path blocked = tmp.path / "file";
  std::ofstream(blocked) << "in the way";
  EXPECT_THROW(ensure_data_folder(blocked), fs::filesystem_error);
  EXPECT_THROW(ensure_data_folder(blocked / "below"), fs::filesystem_error);
  std::ifstream in(blocked);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "in the way");
}

}  // namespace
}  // namespace mirel::host
