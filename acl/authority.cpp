/*
 * Answers grant lookups from two command-keyed tables taken from a GrantTable. Refusing entries
 * are checked first, and any whose execution context fits the origin ends the lookup with no
 * grants, whatever the labels. Otherwise admitting entries are kept, in table order, when their
 * context fits and a webview or window glob matches. The mutex covers the whole lookup, including
 * the app-permissions read.
 */
#include "acl/authority.h"

#include <algorithm>

namespace mirel::acl {
namespace {

bool context_matches(const ExecutionContext& context, const Origin& origin) {
  // A remote page needs a remote-context entry whose URL pattern matches it; a local page matches
  // only local-context entries, so the two never cross.
  if (const auto* remote = std::get_if<RemoteOrigin>(&origin)) {
    const auto* grant = std::get_if<RemoteContext>(&context);
    return grant != nullptr && grant->url.matches(remote->url);
  }
  return std::holds_alternative<LocalContext>(context);
}

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(), [label](const Glob& g) { return g.matches(label); });
}

}  // namespace

Authority::Authority(Catalogue catalogue, GrantTable table)
    : catalogue_(std::move(catalogue)),
      admitted_(std::move(table.admitted)),
      refused_(std::move(table.refused)),
      app_permissions_(table.app_permissions) {
  scopes_.command_scopes = std::move(table.command_scopes);
  scopes_.global_scopes = std::move(table.global_scopes);
  // Each command scope gets an empty state slot up front, so the state map's keys equal the scope
  // keys.
  for (const auto& [key, scope] : scopes_.command_scopes) scopes_.state.emplace(key, std::any());
}

Authority::Lookup Authority::lookup(std::string_view command, std::string_view window, std::string_view webview,
                                    const Origin& origin) const {
  std::lock_guard lock(mutex_);
  Lookup result;
  result.app_permissions = app_permissions_;

  // A refusal needs only its context to match; windows play no part.
  if (auto it = refused_.find(command); it != refused_.end()) {
    for (const GrantEntry& entry : it->second)
      if (context_matches(entry.context, origin)) return result;
  }

  auto it = admitted_.find(command);
  if (it == admitted_.end()) return result;
  std::vector<GrantEntry> kept;
  for (const GrantEntry& entry : it->second) {
    if (!context_matches(entry.context, origin)) continue;
    // Either label list can admit; an entry with both lists empty admits nothing, since
    // any_matches over no patterns is false.
    if (any_matches(entry.webviews, webview) || any_matches(entry.windows, window)) kept.push_back(entry);
  }
  if (!kept.empty()) result.grants = std::move(kept);
  return result;
}

}  // namespace mirel::acl
