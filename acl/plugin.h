#pragma once
// Running plugins and the table that dispatches admitted plugin calls to
// them.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "acl/call.h"
#include "acl/reply.h"

namespace mirel::acl {

class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;

  // Receives an admitted call; `command` is the command name alone (as is
  // call.command by now). Returns true when the plugin takes the call: it
  // then answers `reply` (and may move from `call` and `reply`), now or
  // later. Returns false, leaving `reply` untouched, when it does not know
  // the command. Runs with the plugin table locked: it must not dispatch
  // into the same table before returning.
  virtual bool handle(std::string_view command, Call& call, ReplyChannel& reply) = 0;
};

// A plugin that runs under its name and knows no command.
class CommandlessPlugin final : public Plugin {
 public:
  explicit CommandlessPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(std::string_view, Call&, ReplyChannel&) override { return false; }

 private:
  std::string name_;
};

enum class Dispatch { taken, unknown_command, unknown_plugin };

class PluginTable {
 public:
  // Appends in registration order; the first plugin of a name wins.
  void add(std::unique_ptr<Plugin> plugin);

  // Finds the plugin whose name equals `plugin` byte for byte and hands it
  // the call. The table stays locked until the plugin's handle() returns.
  Dispatch dispatch(std::string_view plugin, std::string_view command, Call& call, ReplyChannel& reply);

  std::vector<std::string> names() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// The core plugins that run in this program, each knowing no command, in
// their registration order: path, event, window, webview, app, resources,
// image, menu.
void add_core_plugins(PluginTable& table);

}  // namespace mirel::acl
