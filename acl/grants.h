#pragma once
// The granted-command table: for each bridge command text, the grants that
// admit it and the grants that refuse it, with the scopes they name. This
// program's table is empty; the shape still holds whatever a capability
// could resolve to.

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "acl/name_map.h"
#include "acl/url_pattern.h"
#include "base/glob.h"

namespace mirel::acl {

struct LocalContext {};
struct RemoteContext {
  UrlPattern url;  // the calling page's URL must match it
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

struct GrantEntry {
  ExecutionContext context;
  std::vector<Glob> windows;   // matched against the label of the calling webview's window
  std::vector<Glob> webviews;  // matched against the label of the calling webview
  std::optional<std::uint64_t> scope;  // key into the command scopes
};

struct Scope {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

struct GrantTable {
  // Keyed by the full command text: "plugin:<plugin>|<command>", or the bare
  // name of one of the program's own commands.
  NameMap<std::vector<GrantEntry>> admitted;
  NameMap<std::vector<GrantEntry>> refused;
  std::map<std::uint64_t, Scope> command_scopes;
  NameMap<Scope> global_scopes;  // keyed by catalogue entry
  // When on, the program's own commands are checked even from local content.
  bool app_permissions = false;
};

}  // namespace mirel::acl
