/*
 * Keeps plugins in registration order under a mutex and routes admitted plugin calls by exact name
 * to the first match; the lock is held through the plugin's handle() call.
 */
#include "acl/plugin.h"

namespace mirel::acl {

void PluginTable::add(std::unique_ptr<Plugin> plugin) {
  // Null pointers are ignored.
  if (!plugin) return;
  std::lock_guard lock(mutex_);
  plugins_.push_back(std::move(plugin));
}

Dispatch PluginTable::dispatch(std::string_view plugin, std::string_view command, Call& call, ReplyChannel& reply) {
  std::lock_guard lock(mutex_);
  for (auto& p : plugins_) {
    if (p->name() != plugin) continue;
    // A later plugin of the same name is never reached, even when this one declines the command.
    return p->handle(command, call, reply) ? Dispatch::taken : Dispatch::unknown_command;
  }
  return Dispatch::unknown_plugin;
}

std::vector<std::string> PluginTable::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& p : plugins_) out.emplace_back(p->name());
  return out;
}

void add_core_plugins(PluginTable& table) {
  // Each name becomes a plugin that declines every command.
  for (const char* name : {"path", "event", "window", "webview", "app", "resources", "image", "menu"})
    table.add(std::make_unique<CommandlessPlugin>(name));
}

}  // namespace mirel::acl
