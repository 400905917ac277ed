#pragma once
// The product's identity and the package information the application keeps.

#include <optional>
#include <string>
#include <string_view>

#include "base/semver.h"

namespace mirel::config {

inline constexpr std::string_view kProductName = "Mirel Auth";
inline constexpr std::string_view kVersion = "0.1.0";
// Names the per-user webview data folder, so it must stay one folder name.
inline constexpr std::string_view kIdentifier = "de.velqoran.mirelauth.desktop";

struct Identity {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

Identity make_identity();
// Throws on a version text that is not a semantic version; the built-in one
// always parses.
PackageInfo make_package_info(std::string_view version_text = kVersion);

}  // namespace mirel::config
