#include "host/channel_plugin.h"

#include <string>

#include "host/bridge_protocol.h"

namespace mirel::host {

bool handle_channel_command(std::string_view command, const CallRecord& call, ReplySink& reply) {
  if (command != "fetch") return false;
  const std::string header(kChannelIdHeader);
  const Header* value = find_header(call.headers, kChannelIdHeader);
  auto id = value ? parse_decimal_u32(value->value) : std::nullopt;
  if (!value) {
    reply.send(Reply::refusal("missing " + header + " header"));
  } else if (!id) {
    reply.send(Reply::refusal(header + " header value must be a numeric string"));
  } else {
    reply.send(Reply::refusal("channel " + std::to_string(*id) + " not found"));
  }
  return true;
}

}  // namespace mirel::host
