/*
 * Serves the bridge's custom scheme for one webview. A request is checked by method, matched to
 * its webview, then read into a call record from the path, headers and body. A readable call goes
 * to admission with a reply sink that turns the eventual reply into an HTTP answer. Every earlier
 * failure is answered at once with a 500 plain-text reason. Each answer carries the same CORS
 * headers so a page of any origin can read it.
 */
#include "host/ipc_scheme.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/percent.h"
#include "base/result.h"
#include "base/url.h"
#include "base/utf8.h"
#include "host/bridge_protocol.h"

namespace mirel::host {

namespace {

constexpr std::string_view kTextPlain = "text/plain";
constexpr std::string_view kJson = "application/json";
constexpr std::string_view kOctetStream = "application/octet-stream";

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Every answer of the scheme must be readable by a page of any origin,
// response-status header included.
void add_cors_headers(Headers& headers) {
  headers.push_back({"Access-Control-Allow-Origin", "*"});
  // Exposing the response header lets page script read whether the reply was "ok" or "error"; a
  // cross-origin fetch only sees such a header when it is listed here.
  headers.push_back({"Access-Control-Expose-Headers", std::string(kResponseHeader)});
}

SchemeResponse text_response(int status, std::string reason, std::string_view text) {
  SchemeResponse response{status, std::move(reason), {{"Content-Type", std::string(kTextPlain)}}, to_bytes(text)};
  add_cors_headers(response.headers);
  return response;
}

SchemeResponse failure_response(std::string_view text) { return text_response(500, "Internal Server Error", text); }

// The path of an address as the engine serialised it, without the leading
// "/": the command text, still percent-encoded.
std::string_view encoded_command(std::string_view address) {
  auto scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return {};
  auto rest = address.substr(scheme_end + 3);
  auto path_start = rest.find_first_of("/?#");
  if (path_start == std::string_view::npos || rest[path_start] != '/') return {};
  auto path = rest.substr(path_start + 1);
  return path.substr(0, path.find_first_of("?#"));
}

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_token(std::string_view text) {
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  if (text.empty()) return false;
  for (char c : text) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && kTokenPunctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The essence ("type/subtype", lower case) of a media type, by the WHATWG
// MIME type parsing rules; parameters never make it fail.
std::optional<std::string> media_type_essence(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto type = text.substr(0, slash);
  auto subtype = text.substr(slash + 1);
  // Parameters are cut at the first ';' before checking. " Application/JSON ; charset=utf-8 "
  // trims to type "Application" and subtype "JSON ", loses the trailing space, and gives the
  // essence "application/json".
  subtype = subtype.substr(0, subtype.find(';'));
  while (!subtype.empty() && is_http_whitespace(subtype.back())) subtype.remove_suffix(1);
  if (!is_token(type) || !is_token(subtype)) return std::nullopt;
  std::string essence(text.substr(0, slash + 1 + subtype.size()));
  for (char& c : essence) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return essence;
}

// A present header value that must be text.
Result<std::string, std::string> text_header(const Headers& headers, std::string_view name,
                                             std::string_view not_text_error) {
  const Header* header = find_header(headers, name);
  if (!header) return Err{"missing " + std::string(name) + " header"};
  if (!is_text_header_value(header->value)) return Err{std::string(not_text_error)};
  return header->value;
}

Result<std::uint32_t, std::string> identifier_header(const Headers& headers, std::string_view name) {
  auto value = text_header(headers, name, std::string(name) + " header value must be a string");
  if (!value) return Err{value.error()};
  auto number = parse_decimal_u32(*value);
  if (!number) return Err{std::string(name) + " header value must be a numeric string"};
  return *number;
}

// Fields are read in a fixed order: content type, invoke key, Origin, callback, error, then body.
// The first failure is the one reported.
Result<CallRecord, std::string> read_call(const SchemeRequest& request, const WebviewLabels& webview) {
  CallRecord call;
  call.webview_label = webview.webview;
  call.window_label = webview.window;
  call.command = utf8_decode_lossy(percent_decode(encoded_command(request.url)));

  const Header* content_type = find_header(request.headers, "Content-Type");
  // A missing Content-Type and an unparsable one both end in the same "unknown content type"
  // answer.
  auto essence = content_type ? media_type_essence(content_type->value) : std::nullopt;
  if (!essence) return Err{std::string("unknown content type")};

  auto key = text_header(request.headers, kInvokeKeyHeader, std::string(kInvokeKeyHeader) + " header value must be a string");
  if (!key) return Err{key.error()};
  call.invoke_key = std::move(*key);

  auto origin = text_header(request.headers, "Origin", "Origin header value must be a string");
  if (!origin) return Err{origin.error()};
  // The page address comes from the Origin header, not from the request URL, which only carries
  // the command.
  auto page_url = url::parse(*origin);
  if (!page_url) return Err{std::string("Origin header is not a valid URL")};
  call.page_url = std::move(*page_url);

  auto callback = identifier_header(request.headers, kCallbackHeader);
  if (!callback) return Err{callback.error()};
  call.callback = *callback;
  auto error = identifier_header(request.headers, kErrorHeader);
  if (!error) return Err{error.error()};
  call.error = *error;

  if (*essence == kOctetStream) {
    call.payload = request.body;
  } else if (*essence == kJson) {
    // An empty JSON body stands for an empty object payload, so a call without arguments need not
    // send "{}".
    if (request.body.empty()) {
      call.payload = nlohmann::json::object();
    } else {
      auto payload = parse_json({reinterpret_cast<const char*>(request.body.data()), request.body.size()});
      if (!payload) return Err{payload.error()};
      call.payload = std::move(*payload);
    }
  } else {
    // Any other well-formed type, text/plain included, is refused here, with its essence named.
    return Err{"content type " + *essence + " is not implemented"};
  }

  call.headers = request.headers;
  return call;
}

}  // namespace

SchemeResponse ipc_reply_response(const Reply& reply) {
  SchemeResponse response;
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) {
    response.headers.push_back({"Content-Type", std::string(kJson)});
    response.body = to_bytes(json_text(*json));
  } else {
    response.headers.push_back({"Content-Type", std::string(kOctetStream)});
    response.body = std::get<Bytes>(reply.value);
  }
  // The reply's outcome travels in this header, not in the HTTP status; the body holds either the
  // JSON text or the raw bytes.
  response.headers.push_back({std::string(kResponseHeader), reply.ok() ? "ok" : "error"});
  add_cors_headers(response.headers);
  return response;
}

void handle_ipc_request(const SchemeRequest& request, const SchemeResponder& responder,
                        const FindWebview& find_webview, const AdmitCall& admit) {
  // A CORS preflight gets 200 with every request header allowed, so the bridge's own headers pass
  // on the following POST.
  if (request.method == "OPTIONS") {
    SchemeResponse response{200, "OK", {{"Access-Control-Allow-Headers", "*"}}, {}};
    add_cors_headers(response.headers);
    responder.respond(std::move(response));
    return;
  }
  if (request.method != "POST") {
    responder.respond(text_response(405, "Method Not Allowed", "only POST and OPTIONS are allowed"));
    return;
  }
  // An empty finder counts the same as a webview that is gone.
  auto webview = find_webview ? find_webview() : std::nullopt;
  if (!webview) {
    responder.respond(failure_response("failed to acquire webview reference"));
    return;
  }
  auto call = read_call(request, *webview);
  if (!call) {
    responder.respond(failure_response(call.error()));
    return;
  }
  // The responder is captured by copy, so the answer can be sent after this function has returned,
  // whenever admission delivers the reply.
  admit(std::move(*call), ReplySink::answers_only([responder](Reply reply) { responder.respond(ipc_reply_response(reply)); }));
}

SchemeHandler make_ipc_scheme_handler(FindWebview find_webview, AdmitCall admit) {
  return [find_webview = std::move(find_webview), admit = std::move(admit)](SchemeRequest request,
                                                                              SchemeResponder responder) {
    // Both functions were moved into the closure, which keeps them alive for every later request
    // on the scheme.
    handle_ipc_request(request, responder, find_webview, admit);
  };
}

}  // namespace mirel::host
