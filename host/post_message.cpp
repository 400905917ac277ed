/*
 * Reads a message posted by page script into a call record and answers it by script. The text is
 * parsed as JSON, and each field is checked in turn; the first one that fails gives an "invalid
 * bridge message" reason. The page address and webview labels are added last. A readable call goes
 * to admission, whose reply later runs the page's success or error callback, while an unreadable
 * one is reported on the page's console.
 */
#include "host/post_message.h"

#include <limits>
#include <optional>
#include <utility>

#include "base/url.h"
#include "host/bridge_protocol.h"

namespace mirel::host {

namespace {

using nlohmann::json;

std::string invalid(std::string_view why) { return "invalid bridge message: " + std::string(why); }

std::string field_error(std::string_view field, std::string_view must) {
  return invalid("field \"" + std::string(field) + "\" must be " + std::string(must));
}

std::optional<std::uint32_t> as_u32(const json& value) {
  // Only values stored as unsigned integers pass. -1 and 2.0 are refused, as is 4294967296, one
  // past the 32-bit limit.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

// The member of an object, or nullptr when it is absent.
const json* member(const json& object, std::string_view name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

Result<std::string, std::string> text_field(const json& message, std::string_view name) {
  const json* value = member(message, name);
  if (!value) return Err{invalid("missing field \"" + std::string(name) + "\"")};
  if (!value->is_string()) return Err{field_error(name, "a string")};
  return value->get<std::string>();
}

Result<std::uint32_t, std::string> identifier_field(const json& message, std::string_view name) {
  const json* value = member(message, name);
  if (!value) return Err{invalid("missing field \"" + std::string(name) + "\"")};
  auto id = as_u32(*value);
  if (!id) return Err{field_error(name, "an unsigned 32-bit integer")};
  return *id;
}

// Options carry extra headers, which go into the record, and the flag that
// the custom-scheme transport was blocked, which only matters to the page.
Result<Headers, std::string> option_headers(const json& message) {
  Headers headers;
  const json* options = member(message, "options");
  // Absent or null options mean no extra headers and no error.
  if (!options || options->is_null()) return headers;
  if (!options->is_object()) return Err{field_error("options", "an object")};
  // The blocked flag is only type-checked; its value is not kept in the record.
  if (const json* blocked = member(*options, "blocked"); blocked && !blocked->is_boolean()) {
    return Err{field_error("options.blocked", "a boolean")};
  }
  const json* given = member(*options, "headers");
  if (!given || given->is_null()) return headers;
  if (!given->is_object()) return Err{field_error("options.headers", "an object")};
  for (const auto& [name, value] : given->items()) {
    // One non-string value rejects the whole headers object; nothing partial is returned.
    if (!value.is_string()) return Err{field_error("options.headers", "an object of strings")};
    headers.push_back({name, value.get<std::string>()});
  }
  return headers;
}

}  // namespace

Result<CallRecord, std::string> read_post_message(std::string_view text, std::string_view page_url,
                                                  const WebviewLabels& webview) {
  auto parsed = parse_json(text);
  if (!parsed) return Err{invalid(parsed.error())};
  json message = std::move(*parsed);
  if (!message.is_object()) return Err{invalid("not a JSON object")};

  CallRecord call;
  auto command = text_field(message, "command");
  if (!command) return Err{command.error()};
  call.command = std::move(*command);
  auto callback = identifier_field(message, "callback");
  if (!callback) return Err{callback.error()};
  call.callback = *callback;
  auto error = identifier_field(message, "error");
  if (!error) return Err{error.error()};
  call.error = *error;
  // A present payload is taken as is, even null; only an absent one becomes an empty object.
  if (auto payload = message.find("payload"); payload != message.end()) {
    call.payload = std::move(*payload);
  } else {
    call.payload = json::object();
  }
  auto headers = option_headers(message);
  if (!headers) return Err{headers.error()};
  call.headers = std::move(*headers);
  auto key = text_field(message, kInvokeKeyField);
  if (!key) return Err{key.error()};
  call.invoke_key = std::move(*key);

  // The page address is checked after every message field, so a bad message is reported before a
  // bad address.
  auto url = url::parse(page_url);
  if (!url) return Err{"the address of the page that posted a bridge message is not a valid URL"};
  call.page_url = std::move(*url);
  call.webview_label = webview.webview;
  call.window_label = webview.window;
  return call;
}

std::string console_error_script(std::string_view text) {
  // Encoding the text as a JSON string turns quotes and line breaks in the reason into escapes, so
  // they cannot end the string literal.
  return "console.error(" + json_text(json(std::string(text))) + ")";
}

std::string run_callback_script(std::uint32_t id, const Payload& value) {
  std::string script = "window.__MIREL_INTERNALS__.runCallback(" + std::to_string(id) + ", ";
  if (const auto* json_value = std::get_if<json>(&value)) {
    script += json_text(*json_value);
  } else {
    // Bytes are written as a numeric array literal and handed over as its underlying ArrayBuffer.
    // Bytes 1 and 2 for id 7 give "window.__MIREL_INTERNALS__.runCallback(7, new
    // Uint8Array([1,2]).buffer)".
    script += "new Uint8Array([";
    const auto& bytes = std::get<Bytes>(value);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i) script += ',';
      script += std::to_string(bytes[i]);
    }
    script += "]).buffer";
  }
  script += ")";
  return script;
}

void handle_post_message(std::string_view text, std::string_view page_url, const WebviewLabels& webview,
                         const AdmitCall& admit, const std::function<void(std::string script)>& run_script) {
  auto call = read_post_message(text, page_url, webview);
  if (!call) {
    run_script(console_error_script(call.error()));
    return;
  }
  // The identifiers are copied out before the record is moved into admission, so the reply
  // callback still has them. An ok reply runs the callback id; any other runs the error id.
  auto callback = call->callback;
  auto error = call->error;
  admit(std::move(*call), ReplySink::answers_only([run_script, callback, error](Reply reply) {
          run_script(run_callback_script(reply.ok() ? callback : error, reply.value));
        }));
}

}  // namespace mirel::host
