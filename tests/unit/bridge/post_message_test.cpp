/*
 * Tests the postMessage path. read_post_message parses the JSON text a page posted, together with
 * the page address and webview labels, into a CallRecord, or returns an error text.
 * handle_post_message hands a readable record to admission. For an unreadable one it emits a
 * console.error script, and when the sink is sent it emits a runCallback script for the page.
 * console_error_script and run_callback_script build those two scripts.
 */
#include "host/post_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirel::host {

void PrintTo(const Header& h, std::ostream* os) { *os << h.name << ": " << h.value; }

namespace {

using nlohmann::json;
using ::testing::StartsWith;

// The record must copy both labels from here.
const WebviewLabels kMain{"main", "main"};
const std::string kPage = "https://auth.velqoran.de/login";

std::string message(json fields) { return fields.dump(); }

// Callback 7 and error 4294967295 are in range, and options carries extra headers plus a blocked
// flag.
json valid_fields() {
  return {{"command", "plugin:window|set_title"},
          {"callback", 7},
          {"error", 4294967295u},
          {"payload", {{"title", "x"}}},
          {"options", {{"headers", {{"X-Extra", "v"}}}, {"blocked", true}}},
          {"__MIREL_INVOKE_KEY__", "rPq-4zZ!a0:8>b%m2[Xe"}};
}

// Starts from a fresh copy each time, so cases never share an edit.
json edited(std::function<void(json&)> edit) {
  json fields = valid_fields();
  edit(fields);
  return fields;
}

TEST(PostMessage, ReadsTheCallRecord) {
  struct Case {
    std::string name;
    json fields;
    Payload payload;
    Headers headers;
  };
  // Missing or null options, or options without headers, give no headers. A missing payload
  // becomes an empty object, but a null payload stays null. An array of numbers stays JSON rather
  // than becoming Bytes.
  const std::vector<Case> cases = {
      {"every field", valid_fields(), json{{"title", "x"}}, {{"X-Extra", "v"}}},
      {"no options", edited([](json& f) { f.erase("options"); }), json{{"title", "x"}}, {}},
      {"null options", edited([](json& f) { f["options"] = nullptr; }), json{{"title", "x"}}, {}},
      {"options without headers", edited([](json& f) { f["options"] = {{"blocked", false}}; }),
       json{{"title", "x"}}, {}},
      {"no payload", edited([](json& f) { f.erase("payload"); }), json::object(), {{"X-Extra", "v"}}},
      {"null payload", edited([](json& f) { f["payload"] = nullptr; }), json(nullptr), {{"X-Extra", "v"}}},
      {"bytes sent as an array", edited([](json& f) { f["payload"] = {1, 2, 255}; }), json{1, 2, 255},
       {{"X-Extra", "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto call = read_post_message(message(c.fields), kPage, kMain);
    ASSERT_TRUE(call.ok()) << call.error();
    EXPECT_EQ(call->command, "plugin:window|set_title");
    EXPECT_EQ(call->callback, 7u);
    EXPECT_EQ(call->error, 4294967295u);
    EXPECT_EQ(call->payload, c.payload);
    EXPECT_EQ(call->headers, c.headers);
    EXPECT_EQ(call->invoke_key, "rPq-4zZ!a0:8>b%m2[Xe");
    EXPECT_EQ(call->page_url.href(), kPage);
    EXPECT_EQ(call->webview_label, "main");
    EXPECT_EQ(call->window_label, "main");
  }
}

TEST(PostMessage, RefusesWhatItCannotRead) {
  const std::string prefix = "invalid bridge message: ";
  // Each case breaks one field. The callback and error must be integers from 0 to 4294967295, so
  // -1, 4294967296, 1.5, "7" and null are refused. options must be an object, blocked must be a
  // boolean, and headers must be an object with only string values.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", prefix + "not a JSON object"},
      {"\"text\"", prefix + "not a JSON object"},
      {message(edited([](json& f) { f.erase("command"); })), prefix + "missing field \"command\""},
      {message(edited([](json& f) { f["command"] = 5; })), prefix + "field \"command\" must be a string"},
      {message(edited([](json& f) { f.erase("callback"); })), prefix + "missing field \"callback\""},
      {message(edited([](json& f) { f["callback"] = -1; })),
       prefix + "field \"callback\" must be an unsigned 32-bit integer"},
      {message(edited([](json& f) { f["callback"] = 4294967296u; })),
       prefix + "field \"callback\" must be an unsigned 32-bit integer"},
      {message(edited([](json& f) { f["callback"] = 1.5; })),
       prefix + "field \"callback\" must be an unsigned 32-bit integer"},
      {message(edited([](json& f) { f["callback"] = "7"; })),
       prefix + "field \"callback\" must be an unsigned 32-bit integer"},
      {message(edited([](json& f) { f.erase("error"); })), prefix + "missing field \"error\""},
      {message(edited([](json& f) { f["error"] = nullptr; })),
       prefix + "field \"error\" must be an unsigned 32-bit integer"},
      {message(edited([](json& f) { f["options"] = "x"; })), prefix + "field \"options\" must be an object"},
      {message(edited([](json& f) { f["options"]["blocked"] = "yes"; })),
       prefix + "field \"options.blocked\" must be a boolean"},
      {message(edited([](json& f) { f["options"]["headers"] = {1}; })),
       prefix + "field \"options.headers\" must be an object"},
      {message(edited([](json& f) { f["options"]["headers"] = {{"A", 1}}; })),
       prefix + "field \"options.headers\" must be an object of strings"},
      {message(edited([](json& f) { f.erase("__MIREL_INVOKE_KEY__"); })),
       prefix + "missing field \"__MIREL_INVOKE_KEY__\""},
      {message(edited([](json& f) { f["__MIREL_INVOKE_KEY__"] = 5; })),
       prefix + "field \"__MIREL_INVOKE_KEY__\" must be a string"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    auto call = read_post_message(text, kPage, kMain);
    ASSERT_FALSE(call.ok());
    EXPECT_EQ(call.error(), error);
  }

  // Broken JSON, a string with a byte that is not UTF-8, and empty text all give the parser's own
  // message after the prefix.
  for (const std::string& text : {std::string("{"), std::string("{\"command\":\"\xFF\"}"), std::string()}) {
    auto call = read_post_message(text, kPage, kMain);
    ASSERT_FALSE(call.ok());
    EXPECT_THAT(call.error(), StartsWith(prefix + "[json.exception.parse_error"));
  }

  // The 1000-level limit also applies inside the payload, here nested 100000 deep.
  std::string deep = R"({"command":"x","callback":1,"error":2,"__MIREL_INVOKE_KEY__":"k","payload":)" +
                     std::string(100000, '[') + std::string(100000, ']') + "}";
  auto call = read_post_message(deep, kPage, kMain);
  ASSERT_FALSE(call.ok());
  EXPECT_EQ(call.error(), prefix + "JSON nested deeper than 1000 levels is not accepted");

  // An empty page address is refused with an error that has no bridge-message prefix.
  call = read_post_message(message(valid_fields()), "", kMain);
  ASSERT_FALSE(call.ok());
  EXPECT_EQ(call.error(), "the address of the page that posted a bridge message is not a valid URL");
}

TEST(PostMessage, WritesScriptsThatPagesRunAsIntended) {
  // The error text is written as a JSON string, so a newline becomes \n and a byte that is not
  // UTF-8 becomes U+FFFD. A JSON reply is inlined as a literal, while Bytes become a Uint8Array's
  // buffer, even when empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {console_error_script("invalid bridge message: missing field \"command\""),
       R"js(console.error("invalid bridge message: missing field \"command\""))js"},
      {console_error_script("line\nbreak </script> \xFF"),
       "console.error(\"line\\nbreak </script> \xEF\xBF\xBD\")"},
      {run_callback_script(7, json{{"a", 1}}), R"js(window.__MIREL_INTERNALS__.runCallback(7, {"a":1}))js"},
      {run_callback_script(4294967295u, json("Command x not allowed by ACL")),
       R"js(window.__MIREL_INTERNALS__.runCallback(4294967295, "Command x not allowed by ACL"))js"},
      {run_callback_script(1, Bytes{0, 9, 255}),
       "window.__MIREL_INTERNALS__.runCallback(1, new Uint8Array([0,9,255]).buffer)"},
      {run_callback_script(1, Bytes{}), "window.__MIREL_INTERNALS__.runCallback(1, new Uint8Array([]).buffer)"},
  };
  for (const auto& [script, expected] : cases) EXPECT_EQ(script, expected);
}

TEST(PostMessage, AnswersThroughThePage) {
  // Records what reached admission, the sinks to reply through, and the scripts sent to the page.
  struct Run {
    std::vector<CallRecord> admitted;
    std::vector<ReplySink> sinks;
    std::vector<std::string> scripts;

    void post(const std::string& text) {
      handle_post_message(
          text, kPage, kMain,
          [this](CallRecord call, ReplySink sink) {
            admitted.push_back(std::move(call));
            sinks.push_back(std::move(sink));
          },
          [this](std::string script) { scripts.push_back(std::move(script)); });
    }
  };

  Run unreadable;
  // An unreadable message never reaches admission; the page gets one console.error script instead.
  unreadable.post("[]");
  EXPECT_TRUE(unreadable.admitted.empty());
  EXPECT_EQ(unreadable.scripts,
            std::vector<std::string>{R"js(console.error("invalid bridge message: not a JSON object"))js"});

  // The script uses the record's callback id 7 for success and its error id 4294967295 for a
  // refusal.
  const std::vector<std::pair<Reply, std::string>> replies = {
      {Reply::success(json{{"a", 1}}), R"js(window.__MIREL_INTERNALS__.runCallback(7, {"a":1}))js"},
      {Reply::refusal("Command plugin:window|set_title not allowed by ACL"),
       R"js(window.__MIREL_INTERNALS__.runCallback(4294967295, "Command plugin:window|set_title not allowed by ACL"))js"},
  };
  for (const auto& [reply, script] : replies) {
    Run run;
    run.post(message(valid_fields()));
    ASSERT_EQ(run.admitted.size(), 1u);
    EXPECT_TRUE(run.scripts.empty());
    std::move(run.sinks[0]).send(reply);
    // The second send is ignored, so exactly one script remains.
    std::move(run.sinks[0]).send(Reply::success(json("second")));
    EXPECT_EQ(run.scripts, std::vector<std::string>{script});
  }

  Run dropped;
  dropped.post(message(valid_fields()));
  // A dropped sink produces no script.
  dropped.sinks.clear();
  EXPECT_TRUE(dropped.scripts.empty());
}

}  // namespace
}  // namespace mirel::host
