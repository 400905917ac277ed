#pragma once
// The one value that carries everything the program decides, built once at
// start-up and owned by the application for the rest of the process.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/authority.h"
#include "assets/asset_table.h"
#include "base/rgba_image.h"
#include "config/identity.h"
#include "config/settings.h"

namespace mirel::config {

struct ApplicationContext {
  Config configuration;
  std::unique_ptr<assets::AssetTable> assets;
  std::optional<RgbaImage> default_window_icon;
  std::optional<std::string> app_icon;
  PackageInfo package_info;
  Pattern pattern;
  std::unique_ptr<acl::Authority> authority;
  std::optional<std::vector<std::string>> plugin_global_scripts;
};

// Loads the default window icon; nullopt when it cannot. Supplied by the
// platform host, since decoding the icon is platform work.
using IconLoader = std::function<std::optional<RgbaImage>()>;

struct ContextInputs {
  std::string_view service_address;
  std::string_view version_text = kVersion;
};

// Builds the context; throws the unwrap failure when the service address or
// the version text does not parse.
ApplicationContext build_context(assets::AssetTable asset_table, const IconLoader& load_icon,
                                 const ContextInputs& inputs);

// The configuration sections, for the builder and for tests.
SecuritySettings make_security_settings();
BuildSettings make_build_settings();
BundleSettings make_bundle_settings();

}  // namespace mirel::config
