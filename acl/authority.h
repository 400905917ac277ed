#pragma once
// The admission authority: the permission catalogue and the granted-command
// table behind one lock. One per process, inside the application context.

#include <any>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "acl/catalogue.h"
#include "acl/grants.h"
#include "acl/name_map.h"
#include "acl/origin.h"

namespace mirel::acl {

struct ScopeStore {
  std::map<std::uint64_t, Scope> command_scopes;
  NameMap<Scope> global_scopes;
  // One slot per command scope, empty until a handler keeps what it derived
  // from that scope there.
  std::map<std::uint64_t, std::any> state;
};

class Authority {
 public:
  Authority(Catalogue catalogue, GrantTable table);

  // Never consulted by admission; kept for what a capability could grant.
  const Catalogue& catalogue() const { return catalogue_; }
  const ScopeStore& scopes() const { return scopes_; }

  struct Lookup {
    // The grant entries that admit the call, in table order; nullopt when
    // none does or a refusing entry matched.
    std::optional<std::vector<GrantEntry>> grants;
    bool app_permissions = false;
  };
  // Looks the full command text up under the authority's lock and reads the
  // app-permissions flag in the same hold.
  Lookup lookup(std::string_view command, std::string_view window, std::string_view webview,
                const Origin& origin) const;

 private:
  mutable std::mutex mutex_;
  Catalogue catalogue_;
  NameMap<std::vector<GrantEntry>> admitted_;
  NameMap<std::vector<GrantEntry>> refused_;
  ScopeStore scopes_;
  bool app_permissions_ = false;
};

}  // namespace mirel::acl
