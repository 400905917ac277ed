#pragma once
// A small harness around admit(): builds call records, records what the reply
// channel received, and captures the diagnostics stream.

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "acl/admission.h"

namespace mirel::acl::testing {

inline constexpr std::string_view kKey = "0123456789abcdefghij";

struct Outcome {
  enum class Kind { released, ok, error } kind = Kind::released;
  nlohmann::json value;
  int answers = 0;  // how often the channel called its transport

  static Outcome none() { return {Kind::released, nullptr, 1}; }
  static Outcome ok(nlohmann::json v) { return {Kind::ok, std::move(v), 1}; }
  static Outcome error(std::string text) { return {Kind::error, std::move(text), 1}; }
  bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  const char* kind = o.kind == Outcome::Kind::released ? "released" : o.kind == Outcome::Kind::ok ? "ok" : "error";
  return os << kind << " " << o.value.dump() << " (" << o.answers << " calls)";
}

// Answers "fetch" like the page bridge's channel plugin.
class FakeChannelPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "__mirel_channel__"; }
  bool handle(std::string_view command, Call&, ReplyChannel& reply) override {
    if (command != "fetch") return false;
    std::move(reply).resolve(nlohmann::json("channel data"));
    return true;
  }
};

inline url::Url parse_url(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) {
    ADD_FAILURE() << "URL does not parse: " << text;
    return url::Url{};
  }
  return std::move(parsed).value();
}

inline OriginRules windows_rules() { return make_origin_rules("mirel", LocalBaseForm::http_localhost, {"mirel", "ipc"}); }
inline OriginRules linux_rules() { return make_origin_rules("mirel", LocalBaseForm::native_scheme, {"mirel", "ipc"}); }

struct Gate {
  explicit Gate(const Authority& authority, OriginRules rules = windows_rules(), CommandHandler handler = no_commands)
      : context{authority, plugins, std::move(handler), std::string(kKey), std::move(rules), &diagnostics} {}

  Outcome run(std::string command, const std::string& page, std::string key = std::string(kKey),
              std::string window = "main", std::string webview = "main") {
    Call call;
    call.command = std::move(command);
    call.invoke_key = std::move(key);
    call.page_url = parse_url(page);
    call.window_label = std::move(window);
    call.webview_label = std::move(webview);
    call.payload = nlohmann::json::object();
    auto outcome = std::make_shared<Outcome>();
    outcome->answers = 0;
    ReplyChannel reply([outcome](std::optional<Reply> r) {
      ++outcome->answers;
      if (!r) return;
      outcome->kind = r->status == Reply::Status::ok ? Outcome::Kind::ok : Outcome::Kind::error;
      outcome->value = std::get<nlohmann::json>(r->value);
    });
    admit(context, std::move(call), std::move(reply));
    return *outcome;
  }

  PluginTable plugins;
  std::ostringstream diagnostics;
  AdmissionContext context;
};

}  // namespace mirel::acl::testing
