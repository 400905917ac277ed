#pragma once
// Security, application, build and bundle settings, and the configuration
// record that gathers them with the identity and the window definitions.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/url.h"
#include "config/identity.h"
#include "config/window_definition.h"

namespace mirel::config {

// A policy text, or directive name to its sources.
using Csp = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;
// Either a flag, or directive names that must be left as they are.
using CspModification = std::variant<bool, std::vector<std::string>>;

struct AssetProtocolScope {
  std::vector<std::filesystem::path> allow;
  std::vector<std::filesystem::path> deny;
  bool require_literal_leading_dot = false;
};

struct AssetProtocol {
  bool enable = false;
  AssetProtocolScope scope;
};

// Pages talk to the bridge directly ("brownfield"), or through an isolation
// frame served from a folder.
struct PatternBrownfield {};
struct PatternIsolation {
  std::filesystem::path dir;
};
using Pattern = std::variant<PatternBrownfield, PatternIsolation>;

struct SecuritySettings {
  std::optional<Csp> csp;
  std::optional<Csp> dev_csp;
  CspModification dangerous_disable_asset_csp_modification = false;
  bool freeze_prototype = false;
  AssetProtocol asset_protocol;
  Pattern pattern = PatternBrownfield{};
  std::vector<std::string> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
};

struct AppSettings {
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
  std::optional<nlohmann::json> tray_icon;
  std::optional<nlohmann::json> app_menu;
  bool with_global_api = false;  // would add a global script interface to every page
  bool macos_private_api = false;
  bool enable_gtk_app_id = false;
};

// The frontend is a folder of files, or the address of a served frontend.
using Frontend = std::variant<std::filesystem::path, url::Url>;

struct BuildSettings {
  std::optional<Frontend> frontend_dist;
  std::optional<url::Url> dev_url;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
};

// How a package installs the Windows browser engine. Only the fixed runtime
// changes the running program.
struct InstallDownloadBootstrapper {
  bool silent = true;
};
struct InstallEmbedBootstrapper {
  bool silent = true;
};
struct InstallOfflineInstaller {
  bool silent = true;
};
struct InstallSkip {};
struct InstallFixedRuntime {
  std::filesystem::path path;
};
using WebviewInstallMode = std::variant<InstallDownloadBootstrapper, InstallEmbedBootstrapper,
                                        InstallOfflineInstaller, InstallSkip, InstallFixedRuntime>;

struct WindowsBundleSettings {
  WebviewInstallMode webview_install_mode = InstallDownloadBootstrapper{true};
};

struct BundleSettings {
  bool active = true;
  std::string targets = "all";
  std::vector<std::string> icon;
  WindowsBundleSettings windows;
};

struct Config {
  Identity identity;
  AppSettings app;
  BuildSettings build;
  BundleSettings bundle;
  std::map<std::string, nlohmann::json> plugins;
};

}  // namespace mirel::config
