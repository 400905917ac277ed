/*
 * Decides each bridge call in a fixed order. The invoke key is compared first, and a mismatch is
 * logged and the reply released unanswered. Next the page URL is classified as local or remote,
 * and the authority is asked for grants on the full command text. Admitted calls carry their
 * grants to either the program's handler or, renamed to the bare command, the named plugin; every
 * path not taken ends in a refusal.
 */
#include "acl/admission.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace mirel::acl {
namespace {

// Equal length and equal bytes, in time that depends on the expected key's
// length only, never on where the first difference lies.
bool same_key(std::string_view received, std::string_view expected) {
  // A length mismatch seeds diff with 1, so a shorter or longer key fails even when its bytes
  // agree; missing received bytes compare as zero.
  unsigned char diff = received.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    unsigned char r = i < received.size() ? static_cast<unsigned char>(received[i]) : 0;
    diff |= static_cast<unsigned char>(r ^ static_cast<unsigned char>(expected[i]));
  }
  return diff == 0;
}

// JSON quoting keeps whatever the page sent on one printable line.
std::string json_quoted(std::string_view text) {
  // ensure_ascii escapes non-ASCII and invalid UTF-8 is replaced rather than thrown, so any key or
  // command text still yields one line and never raises here.
  return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void report_key_mismatch(const AdmissionContext& context, const Call& call) {
  std::string line = "bridge call dropped: invoke key mismatch for command " + json_quoted(call.command) +
                     ", received key " + json_quoted(call.invoke_key) + "\n";
  std::ostream& out = context.diagnostics ? *context.diagnostics : std::cerr;
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.flush();
}

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

void admit(const AdmissionContext& context, Call call, ReplyChannel reply) {
  if (!same_key(call.invoke_key, context.invoke_key)) {
    report_key_mismatch(context, call);
    // Released unanswered: a wrong key gets no refusal text back.
    std::move(reply).drop();
    return;
  }

  Origin origin = classify_origin(call.page_url, context.origins);
  Authority::Lookup found = context.authority.lookup(call.command, call.window_label, call.webview_label, origin);

  bool is_plugin = call.command.starts_with(kPluginPrefix);
  std::string plugin_name;
  std::string command_name;
  if (is_plugin) {
    // "plugin:fs|read|x" gives plugin "fs" and command "read"; "plugin:fs" with no bar gives
    // plugin "fs" and an empty command.
    std::string_view rest = std::string_view(call.command).substr(kPluginPrefix.size());
    auto bar = rest.find('|');
    plugin_name = rest.substr(0, bar);
    if (bar != std::string_view::npos) {
      std::string_view after = rest.substr(bar + 1);
      command_name = after.substr(0, after.find('|'));
    }
  }

  // Local calls to the program's own commands skip the table unless app permissions are on; plugin
  // commands and remote pages always face it.
  bool table_applies = is_plugin || !is_local(origin) || found.app_permissions;
  // The channel-fetch command passes even without a grant; it still goes through plugin dispatch
  // below.
  if (table_applies && call.command != kChannelFetchCommand && !found.grants) {
    std::move(reply).refuse("Command " + call.command + " not allowed by ACL");
    return;
  }
  if (found.grants) call.grants = std::move(*found.grants);

  if (!is_plugin) {
    // Copied first because the handler may move from call, and the not-found text still needs the
    // name afterwards.
    std::string full = call.command;
    if (!context.handler || !context.handler(call, reply)) std::move(reply).refuse("Command " + full + " not found");
    return;
  }

  // Plugins see the bare command name; the lookup above already used the full text.
  call.command = command_name;
  switch (context.plugins.dispatch(plugin_name, command_name, call, reply)) {
    case Dispatch::taken:
      return;
    case Dispatch::unknown_command:
      std::move(reply).refuse("Command " + command_name + " not found");
      return;
    case Dispatch::unknown_plugin:
      std::move(reply).refuse("plugin " + plugin_name + " not found");
      return;
  }
}

}  // namespace mirel::acl
