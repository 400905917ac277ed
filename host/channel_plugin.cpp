/*
 * Answers the channel plugin's fetch command with a refusal in every case, choosing the message
 * from the state of the channel id header. The plugin class only forwards to
 * handle_channel_command.
 */
#include "host/channel_plugin.h"

#include <string>

#include "host/bridge_protocol.h"

namespace mirel::host {

bool handle_channel_command(std::string_view command, const CallRecord& call, ReplySink& reply) {
  if (command != "fetch") return false;
  const std::string header(kChannelIdHeader);
  const Header* value = find_header(call.headers, kChannelIdHeader);
  // For example, a missing header gives the "missing" message, "-1" gives the numeric-string
  // message, and "42" gives "channel 42 not found".
  auto id = value ? parse_decimal_u32(value->value) : std::nullopt;
  if (!value) {
    std::move(reply).refuse("missing " + header + " header");
  } else if (!id) {
    std::move(reply).refuse(header + " header value must be a numeric string");
  } else {
    std::move(reply).refuse("channel " + std::to_string(*id) + " not found");
  }
  // Reached only for fetch, after reply has been moved from and used.
  return true;
}

namespace {
class ChannelPlugin final : public acl::Plugin {
 public:
  std::string_view name() const override { return kChannelPluginName; }
  bool handle(std::string_view command, CallRecord& call, ReplySink& reply) override {
    return handle_channel_command(command, call, reply);
  }
};
}  // namespace

std::unique_ptr<acl::Plugin> make_channel_plugin() { return std::make_unique<ChannelPlugin>(); }

}  // namespace mirel::host
