#include "host/fixed_runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/context.h"

namespace mirel::host {
namespace {

namespace fs = std::filesystem;

TEST(FixedRuntime, OnlyTheFixedKindSetsTheFolder) {
  const fs::path exe_folder = fs::path("app") / "bin";
  struct Case {
    const char* name;
    config::WebviewInstallMode mode;
    std::optional<fs::path> folder;
  } cases[] = {
      {"this program's mode", config::make_bundle_settings().windows.webview_install_mode, std::nullopt},
      {"download bootstrapper", config::InstallDownloadBootstrapper{false}, std::nullopt},
      {"embedded bootstrapper", config::InstallEmbedBootstrapper{true}, std::nullopt},
      {"offline installer", config::InstallOfflineInstaller{true}, std::nullopt},
      {"skip", config::InstallSkip{}, std::nullopt},
      {"fixed runtime", config::InstallFixedRuntime{fs::path("runtime") / "x64"}, exe_folder / "runtime" / "x64"},
  };
  for (const auto& c : cases) {
    std::map<std::string, fs::path> env;
    apply_install_mode(c.mode, exe_folder,
                       [&](std::string_view name, const fs::path& value) { env[std::string(name)] = value; });
    EXPECT_EQ(fixed_runtime_folder(c.mode, exe_folder), c.folder) << c.name;
    if (c.folder) {
      EXPECT_EQ(env, (std::map<std::string, fs::path>{{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", *c.folder}})) << c.name;
    } else {
      EXPECT_TRUE(env.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace mirel::host
