/*
 * Fills the embedded bridge script sources with one webview's values. render_bridge_scripts builds
 * a single map from placeholder names to JSON literals. render substitutes that map into each
 * source. The returned vector's order is the order the engine must add the scripts in, and the ipc
 * source is chosen by the target system.
 */
#include "host/bridge_scripts.h"

#include <map>
#include <stdexcept>
#include <string_view>

#include "host/script_sources.h"

namespace mirel::host {

namespace {

constexpr std::string_view kOpen = "__TEMPLATE_";
constexpr std::string_view kClose = "__";

// Replaces every "__TEMPLATE_<name>__" by the JSON literal of its value. A
// name without a value is a defect of the embedded scripts, not of any input.
std::string render(std::string_view source, const std::map<std::string, std::string, std::less<>>& values) {
  std::string out;
  out.reserve(source.size());
  std::size_t at = 0;
  // Each search restarts at `at`, the end of the last placeholder, so inserted values are never
  // rescanned. For example, "a__TEMPLATE_x__b" with x mapped to 1 gives "a1b".
  for (auto open = source.find(kOpen); open != std::string_view::npos; open = source.find(kOpen, at)) {
    auto name_start = open + kOpen.size();
    auto close = source.find(kClose, name_start);
    auto name = source.substr(name_start, close - name_start);
    auto value = values.find(name);
    // With no closing "__", close is npos and name runs to the end of the source, which the error
    // then reports.
    if (close == std::string_view::npos || value == values.end()) {
      throw std::logic_error("bridge script placeholder without a value: " + std::string(name));
    }
    out.append(source.substr(at, open - at));
    out.append(value->second);
    at = close + kClose.size();
  }
  out.append(source.substr(at));
  return out;
}

// Quoting through JSON escapes quotes and backslashes, so a label a"b becomes "a\"b", a valid
// script string literal.
std::string literal(std::string_view text) { return json_text(nlohmann::json(std::string(text))); }

}  // namespace

std::vector<std::string> render_bridge_scripts(const BridgeScriptOptions& options) {
  const bool windows = options.os == TargetOs::windows;
  // std::less<> lets render look names up by string_view. Only use_https_scheme is inserted bare,
  // as true or false. The path separator on Windows becomes "\\", which the script reads as a
  // single backslash.
  const std::map<std::string, std::string, std::less<>> values = {
      {"invoke_key", literal(options.invoke_key)},
      {"os_name", literal(os_name(options.os))},
      {"use_https_scheme", options.use_https_scheme ? "true" : "false"},
      {"channel_fetch_command", literal(kChannelFetchCommand)},
      {"callback_header", literal(kCallbackHeader)},
      {"error_header", literal(kErrorHeader)},
      {"invoke_key_header", literal(kInvokeKeyHeader)},
      {"response_header", literal(kResponseHeader)},
      {"invoke_key_field", literal(kInvokeKeyField)},
      {"pattern", literal(options.pattern)},
      {"window_label", literal(options.window_label)},
      {"webview_label", literal(options.webview_label)},
      {"path_sep", literal(windows ? "\\" : "/")},
      {"path_delimiter", literal(windows ? ";" : ":")},
  };
  std::string core = render(script_sources::core, values);
  // The freeze line sits inside the core script, which is third in the vector.
  if (options.freeze_prototype) core = "Object.freeze(Object.prototype);\n" + core;
  return {
      render(windows ? script_sources::ipc_windows : script_sources::ipc_linux, values),
      render(script_sources::init, values),
      std::move(core),
      render(script_sources::metadata, values),
      render(script_sources::path, values),
      render(script_sources::event, values),
      render(script_sources::drag_region, values),
  };
}

}  // namespace mirel::host
