#pragma once
// The page bridge's channel plugin, which runs under kChannelPluginName and
// knows one command, "fetch": hand the page the data waiting in a channel,
// named by the Mirel-Channel-Id header. No channel ever holds data in this
// program, so every fetch is answered with an error that says what is
// missing.

#include <memory>
#include <string_view>

#include "acl/plugin.h"
#include "host/call_record.h"

namespace mirel::host {

// Takes the call and answers it through `reply` when the plugin knows
// `command` (the command name without the plugin part); returns false, and
// leaves `reply` untouched, when it does not.
bool handle_channel_command(std::string_view command, const CallRecord& call, ReplySink& reply);

// The plugin as the plugin table runs it.
std::unique_ptr<acl::Plugin> make_channel_plugin();

}  // namespace mirel::host
