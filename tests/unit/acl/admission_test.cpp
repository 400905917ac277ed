#include "acl/admission.h"

#include <gtest/gtest.h>

#include "admission_fixture.h"

namespace mirel::acl {
namespace {

using testing::Gate;
using testing::kKey;
using testing::Outcome;

constexpr const char* kLocalWindows = "http://mirel.localhost/";
constexpr const char* kLocalLinux = "mirel://localhost/";
constexpr const char* kService = "https://auth.velqoran.de/";

class Admission : public ::testing::Test {
 protected:
  Admission() : authority(build_catalogue(), GrantTable{}), gate(authority), linux_gate(authority, testing::linux_rules()) {
    for (Gate* g : {&gate, &linux_gate}) {
      add_core_plugins(g->plugins);
      g->plugins.add(std::make_unique<testing::FakeChannelPlugin>());
    }
  }
  Authority authority;
  Gate gate;
  Gate linux_gate;
};

TEST_F(Admission, RefusesEveryCatalogueCommandFromLocalContentAndFromTheService) {
  for (const auto& [key, entry] : authority.catalogue().entries()) {
    std::string plugin = key.starts_with("core:") ? key.substr(5) : key;
    for (const auto& [name, permission] : entry.permissions) {
      for (const auto& command : permission.allowed_commands) {
        std::string text = "plugin:" + plugin + "|" + command;
        Outcome refused = Outcome::error("Command " + text + " not allowed by ACL");
        EXPECT_EQ(gate.run(text, kLocalWindows), refused) << text;
        EXPECT_EQ(gate.run(text, kService), refused) << text;
        EXPECT_EQ(linux_gate.run(text, kLocalLinux), refused) << text;
      }
    }
  }
  EXPECT_EQ(gate.diagnostics.str(), "");
}

TEST_F(Admission, DecidesEachCommandTextByOrigin) {
  struct Row {
    std::string command;
    Outcome local;
    Outcome remote;
  };
  const Row rows[] = {
      {"plugin:", Outcome::error("Command plugin: not allowed by ACL"),
       Outcome::error("Command plugin: not allowed by ACL")},
      {"plugin:window", Outcome::error("Command plugin:window not allowed by ACL"),
       Outcome::error("Command plugin:window not allowed by ACL")},
      {"plugin:window|title|extra|more", Outcome::error("Command plugin:window|title|extra|more not allowed by ACL"),
       Outcome::error("Command plugin:window|title|extra|more not allowed by ACL")},
      {"plugin:tray|new", Outcome::error("Command plugin:tray|new not allowed by ACL"),
       Outcome::error("Command plugin:tray|new not allowed by ACL")},
      // Not a plugin command: the program's handler, which knows none.
      {"Plugin:window|title", Outcome::error("Command Plugin:window|title not found"),
       Outcome::error("Command Plugin:window|title not allowed by ACL")},
      {"plugin window|title", Outcome::error("Command plugin window|title not found"),
       Outcome::error("Command plugin window|title not allowed by ACL")},
      {"greet", Outcome::error("Command greet not found"), Outcome::error("Command greet not allowed by ACL")},
      {"", Outcome::error("Command  not found"), Outcome::error("Command  not allowed by ACL")},
      // The channel-data fetch command alone passes without a grant.
      {"plugin:__mirel_channel__|fetch", Outcome::ok("channel data"), Outcome::ok("channel data")},
      {"plugin:__mirel_channel__|fetch|", Outcome::error("Command plugin:__mirel_channel__|fetch| not allowed by ACL"),
       Outcome::error("Command plugin:__mirel_channel__|fetch| not allowed by ACL")},
      {"plugin:__mirel_channel__|fetc", Outcome::error("Command plugin:__mirel_channel__|fetc not allowed by ACL"),
       Outcome::error("Command plugin:__mirel_channel__|fetc not allowed by ACL")},
      {"plugin:__MIREL_CHANNEL__|fetch", Outcome::error("Command plugin:__MIREL_CHANNEL__|fetch not allowed by ACL"),
       Outcome::error("Command plugin:__MIREL_CHANNEL__|fetch not allowed by ACL")},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(gate.run(r.command, kLocalWindows), r.local) << "local (Windows base): " << r.command;
    EXPECT_EQ(linux_gate.run(r.command, kLocalLinux), r.local) << "local (Linux base): " << r.command;
    EXPECT_EQ(gate.run(r.command, kService), r.remote) << "remote: " << r.command;
    EXPECT_EQ(linux_gate.run(r.command, kService), r.remote) << "remote (Linux base): " << r.command;
  }
}

TEST_F(Admission, RefusalTextsAreValidJsonEvenForIllFormedCommandText) {
  Outcome o = gate.run("plugin:\xff\xfe|x", kService);
  ASSERT_EQ(o.kind, Outcome::Kind::error);
  EXPECT_EQ(o.value.dump(), "\"Command plugin:\xEF\xBF\xBD\xEF\xBF\xBD|x not allowed by ACL\"");
}

// A wrong key gets no reply from any origin for any command, and one line on
// the diagnostics stream that quotes the received key but not the expected.
TEST_F(Admission, DropsCallsWithAWrongInvokeKey) {
  const std::string expected(kKey);
  const std::string keys[] = {
      "",
      "0123456789abcdefghiJ",  // same length, last byte differs
      "x123456789abcdefghij",  // same length, first byte differs
      expected + "x",          // longer
      expected.substr(0, 19),  // shorter
      "line\nbreak\r\"quote\"",
  };
  for (const std::string& key : keys) {
    for (const char* command : {"plugin:window|title", "plugin:__mirel_channel__|fetch", "greet"}) {
      for (const char* page : {kLocalWindows, kService}) {
        SCOPED_TRACE(std::string(command) + " from " + page + " with key " + nlohmann::json(key).dump());
        gate.diagnostics.str("");
        EXPECT_EQ(gate.run(command, page, key), Outcome::none());
        std::string line = gate.diagnostics.str();
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        std::string quoted_key = nlohmann::json(key).dump();
        auto at = line.find(quoted_key);
        ASSERT_NE(at, std::string::npos) << line;
        // Outside the quoted received key, the expected key never appears.
        line.erase(at, quoted_key.size());
        EXPECT_EQ(line.find(expected), std::string::npos) << line;
      }
    }
  }
}

struct OriginRow {
  const char* page;
  bool windows_base;  // otherwise the Linux base
  bool local;
};

void PrintTo(const OriginRow& row, std::ostream* os) {
  *os << row.page << (row.windows_base ? " (Windows base)" : " (Linux base)");
}

class OriginClassification : public ::testing::TestWithParam<OriginRow> {};

// Classification is a pure function of the page URL and the base; the same
// rows are also sent through admission with a program command, whose answer
// differs by origin.
TEST_P(OriginClassification, ClassifiesThePageAgainstTheLocalBase) {
  const OriginRow& row = GetParam();
  OriginRules rules = row.windows_base ? testing::windows_rules() : testing::linux_rules();
  Origin origin = classify_origin(testing::parse_url(row.page), rules);
  EXPECT_EQ(is_local(origin), row.local);
  if (!row.local) {
    EXPECT_EQ(std::get<RemoteOrigin>(origin).url.href(), testing::parse_url(row.page).href());
  }

  Authority authority(build_catalogue(), GrantTable{});
  Gate gate(authority, rules);
  EXPECT_EQ(gate.run("greet", row.page),
            Outcome::error(row.local ? "Command greet not found" : "Command greet not allowed by ACL"));
}

INSTANTIATE_TEST_SUITE_P(
    BothPlatforms, OriginClassification,
    ::testing::Values(
        // Windows: the local content scheme is reached as http(s)://mirel.localhost.
        OriginRow{"http://mirel.localhost/", true, true},
        OriginRow{"https://mirel.localhost/x", true, true},
        OriginRow{"http://MIREL.localhost/index.html?q#h", true, true},
        OriginRow{"http://ipc.localhost/plugin%3Awindow%7Ctitle", true, true},
        OriginRow{"https://ipc.localhost/", true, true},
        // The domain comparison does not look at the port.
        OriginRow{"http://mirel.localhost:8080/", true, true},
        // A backslash ends the host of a special URL: this is mirel.localhost.
        OriginRow{"https://mirel.localhost\\@evil.com/", true, true},
        OriginRow{"mirel://localhost/", true, false},
        OriginRow{"http://127.0.0.1/", true, false},
        OriginRow{"http://[::1]/", true, false},
        OriginRow{"https://.localhost/", true, false},
        OriginRow{"https://evil.localhost/", true, false},
        OriginRow{"http://localhost/", true, false},
        OriginRow{"https://mirel.localhost.evil.com/", true, false},
        OriginRow{"https://mirel.localhost./", true, false},
        OriginRow{"https://evil.com/@mirel.localhost", true, false},
        OriginRow{"https://mirel.localhost@evil.com/", true, false},
        OriginRow{"https://mirel.localhost:443@evil.com/", true, false},
        OriginRow{"https://user:mirel.localhost@evil.com/mirel.localhost", true, false},
        OriginRow{"https://evil.com#@mirel.localhost", true, false},
        OriginRow{"https://evil.com?@mirel.localhost", true, false},
        OriginRow{"https://evil.com/mirel.localhost", true, false},
        OriginRow{"https://xmirel.localhost/", true, false},
        OriginRow{"blob:http://mirel.localhost/0000", true, false},
        OriginRow{"about:blank", true, false},
        OriginRow{"https://auth.velqoran.de/", true, false},
        // Linux: the local content scheme is served natively as mirel://localhost.
        OriginRow{"mirel://localhost/", false, true},
        OriginRow{"mirel://localhost/index.html", false, true},
        OriginRow{"http://mirel.localhost/", false, false},
        OriginRow{"https://mirel.localhost/x", false, false},
        OriginRow{"mirel://localhost:8080/", false, false},
        OriginRow{"mirel://localhost.evil.com/", false, false},
        OriginRow{"mirel://evil.com/localhost", false, false},
        OriginRow{"mirel://ipc.localhost/", false, false},
        OriginRow{"ipc://localhost/", false, false},
        OriginRow{"http://127.0.0.1/", false, false},
        OriginRow{"https://evil.com/@localhost", false, false},
        OriginRow{"https://auth.velqoran.de/", false, false}));

}  // namespace
}  // namespace mirel::acl
