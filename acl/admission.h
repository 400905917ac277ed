#pragma once
// Admission of bridge calls: every call a transport reads passes here before
// any host code runs for it.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "acl/authority.h"
#include "acl/call.h"
#include "acl/origin.h"
#include "acl/plugin.h"
#include "acl/reply.h"

namespace mirel::acl {

// The page bridge's channel-data fetch command: admitted whatever the origin
// and the table say.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__mirel_channel__|fetch";

// The program's own command handler: returns true when it takes the call
// (and then answers `reply`), false when it does not know the command,
// leaving `reply` untouched. An empty function takes nothing.
using CommandHandler = std::function<bool(Call& call, ReplyChannel& reply)>;

// This program defines no command of its own.
inline bool no_commands(Call&, ReplyChannel&) { return false; }

struct AdmissionContext {
  const Authority& authority;
  PluginTable& plugins;
  CommandHandler handler;
  std::string invoke_key;  // the process's key
  OriginRules origins;
  // Where an invoke-key mismatch is reported; standard error when null.
  std::ostream* diagnostics = nullptr;
};

// Decides one call. Exactly one of these happens: the reply channel is
// released unanswered (wrong invoke key), a refusal is sent through it, or
// the call and the channel pass to the program's handler or to a plugin.
// Exceptions thrown by a handler propagate; the channel is then released
// unanswered unless the handler answered first.
void admit(const AdmissionContext& context, Call call, ReplyChannel reply);

}  // namespace mirel::acl
