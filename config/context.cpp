/*
 * Assembles the application context from fixed settings: a single main window pointed at the
 * service address, default security settings, a frontend served from the ../dist folder, and
 * bundle icons with a silent download bootstrapper for the Windows browser engine. A parse failure
 * of the address or version text propagates as the unwrap exception.
 */
#include "config/context.h"

namespace mirel::config {

SecuritySettings make_security_settings() { return SecuritySettings{}; }

BuildSettings make_build_settings() {
  BuildSettings b;
  b.frontend_dist = Frontend{std::filesystem::path("../dist")};
  return b;
}

BundleSettings make_bundle_settings() {
  BundleSettings b;
  b.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
  b.windows.webview_install_mode = InstallDownloadBootstrapper{.silent = true};
  return b;
}

ApplicationContext build_context(assets::AssetTable asset_table, const IconLoader& load_icon,
                                 const ContextInputs& inputs) {
  Identity identity = make_identity();

  std::vector<WindowDefinition> windows;
  windows.push_back(make_main_window(inputs.service_address));

  AppSettings app;
  app.windows = std::move(windows);
  app.security = make_security_settings();

  Config configuration{std::move(identity), std::move(app), make_build_settings(), make_bundle_settings(), {}};

  auto assets = std::make_unique<assets::AssetTable>(std::move(asset_table));
  // An empty loader leaves the default window icon unset.
  auto icon = load_icon ? load_icon() : std::nullopt;
  auto package_info = make_package_info(inputs.version_text);
  auto authority = std::make_unique<acl::Authority>(acl::build_catalogue(), acl::GrantTable{});

  // The pattern is copied out first because the aggregate's elements are initialised in order.
  // configuration is moved from before the pattern element would be read.
  Pattern pattern = configuration.app.security.pattern;
  return ApplicationContext{std::move(configuration), std::move(assets),  std::move(icon),
                            std::nullopt,             std::move(package_info), std::move(pattern),
                            std::move(authority),     std::nullopt};
}

}  // namespace mirel::config
