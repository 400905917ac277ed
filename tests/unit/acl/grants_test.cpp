#include "acl/grants.h"

#include <gtest/gtest.h>

#include "acl/admission.h"
#include "admission_fixture.h"

namespace mirel::acl {
namespace {

using testing::Gate;
using testing::Outcome;

// Knows "title", "maximize" and "minimize"; answers with what reached it.
class FakeWindowPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(std::string_view command, Call& call, ReplyChannel& reply) override {
    if (command != "title" && command != "maximize" && command != "minimize") return false;
    nlohmann::json scopes = nlohmann::json::array();
    for (const GrantEntry& g : call.grants) scopes.push_back(g.scope ? nlohmann::json(*g.scope) : nlohmann::json());
    std::move(reply).resolve(nlohmann::json{{"command", call.command}, {"scopes", scopes}});
    return true;
  }
};

GrantEntry local(std::vector<std::string> windows, std::vector<std::string> webviews = {},
                 std::optional<std::uint64_t> scope = std::nullopt) {
  GrantEntry g{LocalContext{}, {}, {}, scope};
  for (auto& w : windows) g.windows.emplace_back(w);
  for (auto& w : webviews) g.webviews.emplace_back(w);
  return g;
}

GrantEntry remote(const char* pattern, std::vector<std::string> windows, std::vector<std::string> webviews = {},
                  std::optional<std::uint64_t> scope = std::nullopt) {
  GrantEntry g = local(std::move(windows), std::move(webviews), scope);
  g.context = RemoteContext{UrlPattern(pattern)};
  return g;
}

GrantTable fixture_table() {
  GrantTable t;
  t.admitted["plugin:window|title"] = {local({"main"}, {}, 1), remote("https://*.example.com/*", {}, {"view-*"}, 2)};
  t.admitted["plugin:window|maximize"] = {remote("https://app.example.com/*", {"*"})};
  t.refused["plugin:window|maximize"] = {remote("https://app.example.com/private/*", {})};
  // Refused for local content whatever the window; still admitted remotely.
  t.admitted["plugin:window|minimize"] = {local({"*"}), remote("https://app.example.com/*", {"*"}, {}, 3)};
  t.refused["plugin:window|minimize"] = {local({})};
  // A pattern outside the supported subset admits nothing.
  t.admitted["plugin:window|hide"] = {remote("https://app.example.com/(a|b)", {"*"}), local({"*"})};
  t.admitted["plugin:window|center"] = {local({"*"})};
  t.admitted["plugin:tray|new"] = {local({"*"})};
  t.command_scopes[1] = Scope{{nlohmann::json{{"path", "$APPDATA"}}}, {}};
  t.command_scopes[2] = Scope{};
  t.command_scopes[3] = Scope{{}, {nlohmann::json("x")}};
  return t;
}

// What FakeWindowPlugin answers: the command name it saw and, for each grant
// that travelled with the call, its scope key (null when it names none).
Outcome granted(std::string command, std::vector<nlohmann::json> scopes) {
  return Outcome::ok(nlohmann::json{{"command", command}, {"scopes", nlohmann::json(scopes)}});
}

Outcome not_allowed(const std::string& command) { return Outcome::error("Command " + command + " not allowed by ACL"); }

TEST(GrantPlugins, FirstRegisteredPluginOfANameReceivesTheCall) {
  Authority authority(build_catalogue(), fixture_table());
  Gate first(authority), second(authority);
  first.plugins.add(std::make_unique<FakeWindowPlugin>());
  first.plugins.add(std::make_unique<CommandlessPlugin>("window"));
  second.plugins.add(std::make_unique<CommandlessPlugin>("window"));
  second.plugins.add(std::make_unique<FakeWindowPlugin>());
  EXPECT_EQ(first.run("plugin:window|title", "http://mirel.localhost/"), granted("title", {1}));
  EXPECT_EQ(second.run("plugin:window|title", "http://mirel.localhost/"), Outcome::error("Command title not found"));
}

TEST(GrantTableDecisions, FollowContextsPatternsAndRefusals) {
  Authority authority(build_catalogue(), fixture_table());
  Gate gate(authority);
  gate.plugins.add(std::make_unique<FakeWindowPlugin>());

  struct Row {
    const char* command;
    const char* page;
    const char* window;
    const char* webview;
    Outcome expected;
  };
  const Row rows[] = {
      // Local grant on window "main".
      {"plugin:window|title", "http://mirel.localhost/", "main", "main", granted("title", {1})},
      {"plugin:window|title", "http://mirel.localhost/", "other", "main", not_allowed("plugin:window|title")},
      // Remote grant on webviews "view-*" for https://*.example.com/*.
      {"plugin:window|title", "https://app.example.com/x", "main", "view-1", granted("title", {2})},
      {"plugin:window|title", "https://app.example.com/x", "main", "main", not_allowed("plugin:window|title")},
      {"plugin:window|title", "https://example.com/x", "main", "view-1", not_allowed("plugin:window|title")},
      {"plugin:window|title", "http://app.example.com/x", "main", "view-1", not_allowed("plugin:window|title")},
      {"plugin:window|title", "https://app.example.com.evil.com/", "main", "view-1",
       not_allowed("plugin:window|title")},
      // The remote grant does not carry over to local content, nor the local one to remote pages.
      {"plugin:window|maximize", "http://mirel.localhost/", "main", "main", not_allowed("plugin:window|maximize")},
      {"plugin:window|center", "https://app.example.com/", "main", "main", not_allowed("plugin:window|center")},
      // A matching refusal beats the admitted map; one that does not match leaves it be.
      {"plugin:window|maximize", "https://app.example.com/public", "main", "main", granted("maximize", {nullptr})},
      {"plugin:window|maximize", "https://app.example.com/private/x", "main", "main",
       not_allowed("plugin:window|maximize")},
      {"plugin:window|minimize", "http://mirel.localhost/", "main", "main", not_allowed("plugin:window|minimize")},
      {"plugin:window|minimize", "https://app.example.com/", "main", "main", granted("minimize", {3})},
      // Unparseable URL pattern: fails closed; the local grant still works.
      {"plugin:window|hide", "https://app.example.com/a", "main", "main", not_allowed("plugin:window|hide")},
      {"plugin:window|hide", "https://app.example.com/(a|b)", "main", "main", not_allowed("plugin:window|hide")},
      {"plugin:window|hide", "http://mirel.localhost/", "main", "main", Outcome::error("Command hide not found")},
      // Admitted, then dispatch decides.
      {"plugin:window|center", "http://mirel.localhost/", "main", "main", Outcome::error("Command center not found")},
      {"plugin:tray|new", "http://mirel.localhost/", "main", "main", Outcome::error("plugin tray not found")},
  };
  for (const Row& r : rows)
    EXPECT_EQ(gate.run(r.command, r.page, std::string(testing::kKey), r.window, r.webview), r.expected)
        << r.command << " from " << r.page << " in " << r.window << "/" << r.webview;
}

TEST(GrantTableDecisions, WebviewPatternsAreTriedBeforeWindowPatterns) {
  GrantTable t;
  t.admitted["plugin:window|title"] = {local({"settings"}, {"main"}, 10), local({"main"}, {"nothing"}, 11),
                                       local({"ma?n"}, {}, 12), local({"[!m]*"}, {"*-x"}, 13)};
  Authority authority(build_catalogue(), std::move(t));
  auto scopes_of = [&](const char* window, const char* webview) {
    std::vector<std::uint64_t> out;
    auto found = authority.lookup("plugin:window|title", window, webview, LocalOrigin{});
    if (found.grants)
      for (const auto& g : *found.grants) out.push_back(*g.scope);
    return out;
  };
  EXPECT_EQ(scopes_of("main", "main"), (std::vector<std::uint64_t>{10, 11, 12}));
  EXPECT_EQ(scopes_of("other", "view-x"), (std::vector<std::uint64_t>{13}));
  EXPECT_EQ(scopes_of("settings", "panel"), (std::vector<std::uint64_t>{10, 13}));
  EXPECT_EQ(scopes_of("mainly", "panel"), (std::vector<std::uint64_t>{}));
  EXPECT_FALSE(authority.lookup("plugin:window|title", "main", "main", RemoteOrigin{}).grants.has_value());
}

TEST(GrantTableDecisions, AppPermissionsFlagChecksProgramCommandsFromLocalContent) {
  auto handler = [](Call& call, ReplyChannel& reply) {
    if (call.command != "greet") return false;
    std::move(reply).resolve(nlohmann::json("hello"));
    return true;
  };
  for (bool flag : {false, true}) {
    GrantTable t;
    t.app_permissions = flag;
    t.admitted["greet"] = {local({"main"})};
    Authority authority(build_catalogue(), std::move(t));
    Gate gate(authority, testing::windows_rules(), handler);
    SCOPED_TRACE(flag ? "flag on" : "flag off");
    EXPECT_EQ(gate.run("greet", "http://mirel.localhost/"), Outcome::ok("hello"));
    EXPECT_EQ(gate.run("greet", "http://mirel.localhost/", std::string(testing::kKey), "other"),
              flag ? not_allowed("greet") : Outcome::ok("hello"));
    EXPECT_EQ(gate.run("wave", "http://mirel.localhost/"),
              flag ? not_allowed("wave") : Outcome::error("Command wave not found"));
    EXPECT_EQ(gate.run("greet", "https://auth.velqoran.de/"), not_allowed("greet"));
  }
}

TEST(GrantTableDecisions, EmptyTableAdmitsNothingAndHasNoScopeSlots) {
  Authority empty(build_catalogue(), GrantTable{});
  EXPECT_TRUE(empty.scopes().state.empty());
  EXPECT_TRUE(empty.scopes().command_scopes.empty());
  EXPECT_TRUE(empty.scopes().global_scopes.empty());
  for (const char* command : {"", "greet", "plugin:window|title", "plugin:__mirel_channel__|fetch"}) {
    for (const Origin& origin : {Origin(LocalOrigin{}), Origin(RemoteOrigin{testing::parse_url("https://a.b/")})}) {
      auto found = empty.lookup(command, "main", "main", origin);
      EXPECT_FALSE(found.grants.has_value()) << command;
      EXPECT_FALSE(found.app_permissions);
    }
  }

  Authority full(build_catalogue(), fixture_table());
  std::vector<std::uint64_t> slots;
  for (const auto& [key, value] : full.scopes().state) {
    slots.push_back(key);
    EXPECT_FALSE(value.has_value());
  }
  EXPECT_EQ(slots, (std::vector<std::uint64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace mirel::acl
