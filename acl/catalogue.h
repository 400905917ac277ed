#pragma once
// The permission catalogue: every bridge command the built-in plugins offer to
// page code, and every permission that can grant or refuse one. Fixed data,
// built once at start-up and handed to the admission authority, which never
// consults it when a call arrives; it records what a capability could grant.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "acl/name_map.h"

namespace mirel::acl {

enum class TargetPlatform { windows, macos, linux_desktop, android, ios };

struct Permission {
  std::string identifier;  // equal to the key in its entry's map
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<nlohmann::json>> allowed_scope;
  std::optional<std::vector<nlohmann::json>> denied_scope;
  std::optional<std::vector<TargetPlatform>> platforms;
  std::optional<std::uint64_t> version;  // positive when present
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  // Permission names in stored order: bare for the entry's own permissions,
  // "entry:name" for another entry's.
  std::vector<std::string> members;
};

struct CatalogueEntry {
  std::optional<PermissionSet> default_set;
  NameMap<Permission> permissions;
  NameMap<PermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

class Catalogue {
 public:
  Catalogue() = default;
  explicit Catalogue(NameMap<CatalogueEntry> entries) : entries_(std::move(entries)) {}

  const NameMap<CatalogueEntry>& entries() const { return entries_; }
  const CatalogueEntry* entry(std::string_view key) const;
  // A permission named bare within its entry.
  const Permission* permission(std::string_view entry_key, std::string_view name) const;

 private:
  NameMap<CatalogueEntry> entries_;
};

// "allow-" or "deny-" and the command name with every "_" turned into "-".
std::string allow_permission_name(std::string_view command);
std::string deny_permission_name(std::string_view command);

// The catalogue of this program's built-in plugins.
Catalogue build_catalogue();

}  // namespace mirel::acl
