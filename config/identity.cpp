/*
 * Builds the identity from the built-in product name, version and identifier, and builds package
 * information whose version is parsed from text, throwing through unwrap when parsing fails.
 */
#include "config/identity.h"

#include "config/unwrap.h"

namespace mirel::config {

Identity make_identity() {
  return Identity{std::string(kProductName), std::string(kVersion), std::string(kIdentifier)};
}

PackageInfo make_package_info(std::string_view version_text) {
  std::string temporary(version_text);
  auto version = unwrap(SemVer::parse(temporary));
  return PackageInfo{std::string(kProductName), std::move(version), "you", "Mirel Auth Desktop", "app"};
}

}  // namespace mirel::config
