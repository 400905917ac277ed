#include "config/context.h"

#include <gtest/gtest.h>

namespace mirel::config {
namespace {

ApplicationContext build(const IconLoader& icon = {}) {
  return build_context(assets::embedded_asset_table(), icon, {"https://auth.velqoran.de/"});
}

TEST(Context, HoldsTheProgramsConfiguration) {
  auto ctx = build();
  const auto& c = ctx.configuration;
  EXPECT_EQ(c.identity.product_name, "Mirel Auth");
  EXPECT_EQ(c.identity.version, "0.1.0");
  EXPECT_EQ(c.identity.identifier, "de.velqoran.mirelauth.desktop");
  ASSERT_EQ(c.app.windows.size(), 1u);
  EXPECT_EQ(c.app.windows[0].label, "main");
  EXPECT_EQ(c.app.windows[0].title, *c.identity.product_name);
  EXPECT_TRUE(c.plugins.empty());
  EXPECT_FALSE(c.app.with_global_api);
  EXPECT_FALSE(c.app.macos_private_api);
  EXPECT_FALSE(c.app.enable_gtk_app_id);
  EXPECT_FALSE(c.app.tray_icon);
  EXPECT_FALSE(c.app.app_menu);
}

TEST(Context, SecuritySettingsLeaveEveryProtectionUnset) {
  const auto& s = build().configuration.app.security;
  EXPECT_FALSE(s.csp);
  EXPECT_FALSE(s.dev_csp);
  EXPECT_EQ(std::get<bool>(s.dangerous_disable_asset_csp_modification), false);
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_FALSE(s.asset_protocol.enable);
  EXPECT_TRUE(s.asset_protocol.scope.allow.empty());
  EXPECT_TRUE(std::holds_alternative<PatternBrownfield>(s.pattern));
  EXPECT_TRUE(s.capabilities.empty());
  EXPECT_FALSE(s.headers);
}

TEST(Context, BuildAndBundleSettings) {
  const auto& c = build().configuration;
  ASSERT_TRUE(c.build.frontend_dist);
  EXPECT_EQ(std::get<std::filesystem::path>(*c.build.frontend_dist), std::filesystem::path("../dist"));
  EXPECT_FALSE(c.build.dev_url);
  EXPECT_FALSE(c.build.before_dev_command);
  EXPECT_EQ(c.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                     "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"}));
  auto* mode = std::get_if<InstallDownloadBootstrapper>(&c.bundle.windows.webview_install_mode);
  ASSERT_NE(mode, nullptr);
  EXPECT_TRUE(mode->silent);
  EXPECT_TRUE(c.bundle.active);
}

TEST(Context, PackageInformationAndAbsentFields) {
  auto ctx = build();
  EXPECT_EQ(ctx.package_info.name, "Mirel Auth");
  EXPECT_EQ(ctx.package_info.version, SemVer::parse("0.1.0").value());
  EXPECT_EQ(ctx.package_info.version.to_string(), ctx.configuration.identity.version);
  EXPECT_EQ(ctx.package_info.authors, "you");
  EXPECT_EQ(ctx.package_info.description, "Mirel Auth Desktop");
  EXPECT_EQ(ctx.package_info.package_name, "app");
  EXPECT_FALSE(ctx.app_icon);
  EXPECT_FALSE(ctx.plugin_global_scripts);
  EXPECT_FALSE(ctx.default_window_icon);
  EXPECT_TRUE(ctx.assets);
  EXPECT_TRUE(ctx.authority);
  EXPECT_TRUE(std::holds_alternative<PatternBrownfield>(ctx.pattern));
}

TEST(Context, CarriesTheIconTheLoaderGives) {
  auto ctx = build([] { return std::optional<RgbaImage>(RgbaImage{1, 1, {1, 2, 3, 4}}); });
  ASSERT_TRUE(ctx.default_window_icon);
  EXPECT_EQ(ctx.default_window_icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(Context, UnparsableBuiltInValuesAreTheUnwrapFailure) {
  struct Case {
    const char* address;
    const char* version;
  } cases[] = {{"not-a-url", "0.1.0"}, {"https://auth.velqoran.de/", "0.1"}, {"https://auth.velqoran.de/", "01.0.0"}};
  for (const auto& c : cases) {
    try {
      build_context(assets::embedded_asset_table(), {}, {c.address, c.version});
      ADD_FAILURE() << c.address << " " << c.version;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("called `Result::unwrap()` on an `Err` value: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace mirel::config
