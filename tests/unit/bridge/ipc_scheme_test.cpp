/*
 * Tests the handler from make_ipc_scheme_handler, which takes a webview-label lookup and an
 * admission callback. Preflights and rejected requests are answered at once with a status, plain
 * text and CORS headers. A well-formed POST becomes a CallRecord that is handed to admission with
 * a ReplySink, and a 200 response goes out only when that sink is sent. Header checks run in a
 * fixed order, so several failure cases also remove a later header to show that the earlier check
 * wins.
 */
#include "host/ipc_scheme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirel::host {

// Lets gtest print Header values as "name: value" in failure messages.
void PrintTo(const Header& h, std::ostream* os) { *os << h.name << ": " << h.value; }

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The valid request carries this key, and the admitted record must carry it back unchanged.
const std::string kKey = "rPq-4zZ!a0:8>b%m2[Xe";

// Every answer ends with these two CORS headers after its own headers, and order matters because
// Headers are compared with ==.
Headers answer_headers(std::vector<Header> first) {
  first.push_back({"Access-Control-Allow-Origin", "*"});
  first.push_back({"Access-Control-Expose-Headers", "Mirel-Response"});
  return first;
}
// The exact header list that every error answer must carry.
const Headers kTextHeaders = answer_headers({{"Content-Type", "text/plain"}});

// Copies byte for byte with no encoding check, so bodies that are not UTF-8 pass through as they
// are.
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }


// A POST that reads into a call record; cases change one thing at a time.
SchemeRequest valid_post() {
  // The command is percent-encoded in the path, callback 12 is small, and the error id sits at the
  // 32-bit maximum so the upper bound is exercised.
  return {"ipc://localhost/plugin%3Awindow%7Cset_title",
          "POST",
          {{"Content-Type", "application/json"},
           {"Mirel-Invoke-Key", kKey},
           {"Origin", "https://auth.velqoran.de"},
           {"Mirel-Callback", "12"},
           {"Mirel-Error", "4294967295"}},
          bytes_of(R"({"title":"x"})")};
}

// Removes every header with exactly this name.
SchemeRequest without(SchemeRequest r, std::string_view name) {
  std::erase_if(r.headers, [&](const Header& h) { return h.name == name; });
  return r;
}
SchemeRequest as(SchemeRequest r, std::string method) {
  r.method = std::move(method);
  return r;
}
// Replaces rather than adds, so the request never holds two headers of that name; the new one goes
// last.
SchemeRequest with(SchemeRequest r, std::string name, std::string value) {
  r = without(std::move(r), name);
  r.headers.push_back({std::move(name), std::move(value)});
  return r;
}

// Drives the handler: what it answered, and what reached admission.
struct Harness {
  // When false, the lookup returns no labels, which a POST must turn into a 500 while a preflight
  // is still answered.
  bool webview_present = true;
  std::vector<SchemeResponse> answers;
  std::vector<CallRecord> admitted;
  // The sinks are kept so that a test can send a reply later or drop them unsent.
  std::vector<ReplySink> sinks;

  // A fresh handler is built for each request, so no state carries over between calls.
  void handle(const SchemeRequest& request) {
    auto handler = make_ipc_scheme_handler(
        [this]() -> std::optional<WebviewLabels> {
          if (!webview_present) return std::nullopt;
          return WebviewLabels{"main-webview", "main"};
        },
        [this](CallRecord call, ReplySink sink) {
          admitted.push_back(std::move(call));
          sinks.push_back(std::move(sink));
        });
    handler(request, SchemeResponder([this](SchemeResponse r) { answers.push_back(std::move(r)); }));
  }
};

// A request that must be answered without reaching admission, with its exact status, reason,
// headers and body.
struct TransportCase {
  std::string name;
  SchemeRequest request;
  bool webview_present;
  int status;
  std::string reason;
  Headers headers;
  std::string body;
};

TEST(IpcScheme, AnswersWhatTheTransportItselfDecides) {
  // Method matching is case-sensitive, and OPTIONS is answered even with an opaque origin or no
  // webview. Next the content type must parse, with a nonempty subtype; then the key, origin,
  // callback and error headers are checked in turn. Only after those is an unsupported but
  // parseable type such as text/plain refused, named by its lower-cased essence without
  // parameters. The é bytes and control bytes get the "must be a string" error, and callback and
  // error must be whole numbers from 0 to 4294967295.
  const std::vector<TransportCase> cases = {
      {"preflight", as(with(without(valid_post(), "Content-Type"), "Origin", "null"), "OPTIONS"), true, 200, "OK",
       answer_headers({{"Access-Control-Allow-Headers", "*"}}), ""},
      {"preflight without webview", {"ipc://localhost/x", "OPTIONS", {}, {}}, false, 200, "OK",
       answer_headers({{"Access-Control-Allow-Headers", "*"}}), ""},
      {"get", {"ipc://localhost/x", "GET", {}, {}}, true, 405, "Method Not Allowed", kTextHeaders,
       "only POST and OPTIONS are allowed"},
      {"put", as(valid_post(), "PUT"), true, 405, "Method Not Allowed", kTextHeaders, "only POST and OPTIONS are allowed"},
      {"lower-case post", as(valid_post(), "post"), true, 405, "Method Not Allowed", kTextHeaders,
       "only POST and OPTIONS are allowed"},
      {"webview gone", valid_post(), false, 500, "Internal Server Error", kTextHeaders,
       "failed to acquire webview reference"},
      {"no content type", without(valid_post(), "Content-Type"), true, 500, "Internal Server Error", kTextHeaders,
       "unknown content type"},
      {"content type before key", without(without(valid_post(), "Content-Type"), "Mirel-Invoke-Key"), true, 500,
       "Internal Server Error", kTextHeaders, "unknown content type"},
      {"content type without subtype", with(valid_post(), "Content-Type", "json"), true, 500,
       "Internal Server Error", kTextHeaders, "unknown content type"},
      {"content type with empty subtype", with(valid_post(), "Content-Type", "application/ ;x=y"), true, 500,
       "Internal Server Error", kTextHeaders, "unknown content type"},
      {"no key", without(valid_post(), "Mirel-Invoke-Key"), true, 500, "Internal Server Error", kTextHeaders,
       "missing Mirel-Invoke-Key header"},
      {"key before origin", without(without(valid_post(), "Mirel-Invoke-Key"), "Origin"), true, 500,
       "Internal Server Error", kTextHeaders, "missing Mirel-Invoke-Key header"},
      {"key not text", with(valid_post(), "Mirel-Invoke-Key", "k\xC3\xA9y"), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Invoke-Key header value must be a string"},
      {"no origin", without(valid_post(), "Origin"), true, 500, "Internal Server Error", kTextHeaders,
       "missing Origin header"},
      {"origin not text", with(valid_post(), "Origin", "https://\x01.example"), true, 500,
       "Internal Server Error", kTextHeaders, "Origin header value must be a string"},
      {"opaque origin", with(valid_post(), "Origin", "null"), true, 500, "Internal Server Error", kTextHeaders,
       "Origin header is not a valid URL"},
      {"origin before callback", without(with(valid_post(), "Origin", "null"), "Mirel-Callback"), true, 500,
       "Internal Server Error", kTextHeaders, "Origin header is not a valid URL"},
      {"no callback", without(valid_post(), "Mirel-Callback"), true, 500, "Internal Server Error", kTextHeaders,
       "missing Mirel-Callback header"},
      {"callback not a number", with(valid_post(), "Mirel-Callback", "abc"), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Callback header value must be a numeric string"},
      {"callback negative", with(valid_post(), "Mirel-Callback", "-1"), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Callback header value must be a numeric string"},
      {"callback above 32 bits", with(valid_post(), "Mirel-Callback", "4294967296"), true, 500,
       "Internal Server Error", kTextHeaders, "Mirel-Callback header value must be a numeric string"},
      {"callback empty", with(valid_post(), "Mirel-Callback", ""), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Callback header value must be a numeric string"},
      {"callback not text", with(valid_post(), "Mirel-Callback", "1\xFF"), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Callback header value must be a string"},
      {"callback before error", without(without(valid_post(), "Mirel-Callback"), "Mirel-Error"), true, 500,
       "Internal Server Error", kTextHeaders, "missing Mirel-Callback header"},
      {"no error", without(valid_post(), "Mirel-Error"), true, 500, "Internal Server Error", kTextHeaders,
       "missing Mirel-Error header"},
      {"error fractional", with(valid_post(), "Mirel-Error", "1.5"), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Error header value must be a numeric string"},
      {"error not text", with(valid_post(), "Mirel-Error", "\x7F"), true, 500, "Internal Server Error",
       kTextHeaders, "Mirel-Error header value must be a string"},
      {"plain text payload", with(valid_post(), "Content-Type", "text/plain"), true, 500, "Internal Server Error",
       kTextHeaders, "content type text/plain is not implemented"},
      {"payload type named by its essence", with(valid_post(), "Content-Type", " Text/Plain ; charset=utf-8"),
       true, 500, "Internal Server Error", kTextHeaders, "content type text/plain is not implemented"},
      {"error before payload type", with(without(valid_post(), "Mirel-Error"), "Content-Type", "text/plain"), true,
       500, "Internal Server Error", kTextHeaders, "missing Mirel-Error header"},
  };
  // Every case must give exactly one answer and must not reach admission.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.webview_present = c.webview_present;
    h.handle(c.request);
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_TRUE(h.admitted.empty());
    EXPECT_EQ(h.answers[0].status, c.status);
    EXPECT_EQ(h.answers[0].reason, c.reason);
    EXPECT_EQ(h.answers[0].headers, c.headers);
    EXPECT_EQ(text_of(h.answers[0].body), c.body);
  }
}

// Bodies that are not JSON, a string with a byte that is not UTF-8, and nesting over 1000 levels
// are all refused with a 500 answer. The 200000-deep case shows that the limit holds far beyond
// its edge.
TEST(IpcScheme, AnswersUnreadableJsonWithTheParserText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{", "parse error"},
      {"{\"a\":\"\xFF\"}", "parse error"},
      {std::string(1001, '[') + std::string(1001, ']'), "JSON nested deeper than 1000 levels is not accepted"},
      {std::string(200000, '[') + std::string(200000, ']'), "JSON nested deeper than 1000 levels is not accepted"},
  };
  for (const auto& [body, text] : cases) {
    SCOPED_TRACE(body.substr(0, 20));
    auto request = valid_post();
    request.body = bytes_of(body);
    Harness h;
    h.handle(request);
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_EQ(h.answers[0].status, 500);
    EXPECT_EQ(h.answers[0].headers, kTextHeaders);
    // Only a substring is matched, because the answer may carry more text around the parser
    // message.
    EXPECT_THAT(text_of(h.answers[0].body), HasSubstr(text));
    EXPECT_TRUE(h.admitted.empty());
  }
}

// A POST that must reach admission, with the command and payload the record must hold.
struct AdmittedCase {
  std::string name;
  std::string address;
  std::string content_type;
  std::string body;
  std::string command;
  Payload payload;
};

TEST(IpcScheme, ReadsTheCallRecord) {
  const std::vector<AdmittedCase> cases = {
      {"plugin command", "ipc://localhost/plugin%3Awindow%7Cset_title", "application/json", R"({"title":"x"})",
       "plugin:window|set_title", json{{"title", "x"}}},
      {"empty json body", "ipc://localhost/greet", "application/json", "", "greet", json::object()},
      {"json with parameters", "ipc://localhost/greet", "Application/JSON ; charset=utf-8", "[1,2]", "greet",
       json{1, 2}},
      {"json scalar", "ipc://localhost/greet", "application/json", "\"hi\"", "greet", json("hi")},
      {"raw bytes", "ipc://localhost/upload", "application/octet-stream", std::string("\x00\x01\xFF", 3),
       "upload", Bytes{0x00, 0x01, 0xFF}},
      {"empty raw bytes", "ipc://localhost/upload", "application/octet-stream", "", "upload", Bytes{}},
      {"query and fragment", "ipc://localhost/a%2Fb?x=1#y", "application/json", "", "a/b", json::object()},
      {"windows form", "http://ipc.localhost/plugin%3Aapp%7Cversion", "application/json", "",
       "plugin:app|version", json::object()},
      {"utf-8", "ipc://localhost/caf%C3%A9", "application/json", "", "caf\xC3\xA9", json::object()},
      {"invalid byte", "ipc://localhost/%FFok", "application/json", "", "\xEF\xBF\xBDok", json::object()},
      {"truncated sequence", "ipc://localhost/a%E2%82", "application/json", "", "a\xEF\xBF\xBD", json::object()},
      {"surrogate", "ipc://localhost/%ED%A0%80", "application/json", "",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", json::object()},
      {"overlong", "ipc://localhost/%C0%AF", "application/json", "", "\xEF\xBF\xBD\xEF\xBF\xBD", json::object()},
      {"bad escapes kept", "ipc://localhost/100%25%zz%4", "application/json", "", "100%%zz%4", json::object()},
      {"no path", "ipc://localhost", "application/json", "", "", json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = with(valid_post(), "Content-Type", c.content_type);
    request.url = c.address;
    request.body = bytes_of(c.body);
    Harness h;
    h.handle(request);
    EXPECT_TRUE(h.answers.empty());
    ASSERT_EQ(h.admitted.size(), 1u);
    const CallRecord& call = h.admitted[0];
    EXPECT_EQ(call.command, c.command);
    EXPECT_EQ(call.payload, c.payload);
    // Callback and error come from their headers.
    EXPECT_EQ(call.callback, 12u);
    EXPECT_EQ(call.error, 4294967295u);
    EXPECT_EQ(call.invoke_key, kKey);
    // The origin is stored as a parsed URL, and its href gains a trailing slash.
    EXPECT_EQ(call.page_url.href(), "https://auth.velqoran.de/");
    EXPECT_EQ(call.webview_label, "main-webview");
    EXPECT_EQ(call.window_label, "main");
    // All request headers are kept in the record as they were sent, including the ones already
    // read into fields.
    EXPECT_EQ(call.headers, request.headers);
  }
}

struct ReplyCase {
  std::string name;
  Reply reply;
  std::string content_type;
  std::string status;
  std::string body;
};

TEST(IpcScheme, CarriesTheReplyWheneverItComes) {
  // Success gives Mirel-Response "ok", while refusal and failure give "error". A JSON value is
  // serialized and Bytes go out raw as octet-stream, even when empty. A byte in refusal text that
  // is not UTF-8 comes out as U+FFFD.
  const std::vector<ReplyCase> cases = {
      {"json value", Reply::success(json{{"a", 1}}), "application/json", "ok", R"({"a":1})"},
      {"refusal", Reply::refusal("Command plugin:window|set_title not allowed by ACL"), "application/json",
       "error", R"("Command plugin:window|set_title not allowed by ACL")"},
      {"raw bytes", Reply::success(Bytes{0, 255}), "application/octet-stream", "ok", std::string("\x00\xFF", 2)},
      {"raw bytes as error", Reply::failure(Bytes{}), "application/octet-stream", "error", ""},
      {"text with a bad byte", Reply::refusal("Command \xFF not found"), "application/json", "error",
       "\"Command \xEF\xBF\xBD not found\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.handle(valid_post());
    ASSERT_EQ(h.sinks.size(), 1u);
    EXPECT_TRUE(h.answers.empty());  // nothing until admission replies

    std::move(h.sinks[0]).send(c.reply);
    // A sink answers only once, so this second send must add nothing.
    std::move(h.sinks[0]).send(Reply::success(json("second")));
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_EQ(h.answers[0].status, 200);
    EXPECT_EQ(h.answers[0].reason, "OK");
    EXPECT_EQ(h.answers[0].headers,
              answer_headers({{"Content-Type", c.content_type}, {"Mirel-Response", c.status}}));
    EXPECT_EQ(text_of(h.answers[0].body), c.body);
  }
}

TEST(IpcScheme, ADroppedReplyLeavesTheRequestUnanswered) {
  Harness h;
  h.handle(valid_post());
  ASSERT_EQ(h.sinks.size(), 1u);
  // Dropping an unsent sink sends nothing, so the request gets no answer at all.
  h.sinks.clear();
  EXPECT_TRUE(h.answers.empty());
}

}  // namespace
}  // namespace mirel::host
