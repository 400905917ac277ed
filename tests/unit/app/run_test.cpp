#include "src/run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/app.h"

namespace mirel {
namespace {

// A backend that records what the application asks of it and ends its loop
// the way the test says.
struct Script {
  std::vector<std::string> created;
  bool ran = false;
  bool fail_window = false;
  std::optional<int> exit_request;  // absent: the last window closes
};

class FakeHost : public host::Host {
 public:
  explicit FakeHost(Script& s) : s_(s) {}
  int run(const std::function<void()>& on_start) override {
    s_.ran = true;
    on_start();
    return s_.exit_request.value_or(0);
  }
  void create_window(host::App& app, const config::WindowDefinition& def) override {
    if (s_.fail_window) throw std::runtime_error("no display");
    EXPECT_EQ(app.invoke_key().size(), 20u);
    s_.created.push_back(def.label);
  }
  void request_exit(int) override {}

 private:
  Script& s_;
};

Platform platform(Script& s, std::string_view address = "https://auth.velqoran.de/") {
  Platform p;
  p.service_address = address;
  p.asset_table = [] { return assets::embedded_asset_table(); };
  p.make_host = [&s] { return std::make_unique<FakeHost>(s); };
  return p;
}

TEST(RunSequence, ExitCodes) {
  struct Case {
    const char* name;
    std::optional<int> exit_request;
    int code;
  } cases[] = {{"last window closed", std::nullopt, 0}, {"exit with 0", 0, 0}, {"exit with 7", 7, 7}};
  for (const auto& c : cases) {
    Script s;
    s.exit_request = c.exit_request;
    std::ostringstream err;
    EXPECT_EQ(run(platform(s), err), c.code) << c.name;
    EXPECT_EQ(s.created, std::vector<std::string>{"main"}) << c.name;
    EXPECT_EQ(err.str(), "") << c.name;
  }
}

TEST(RunSequence, ContextFailureEndsWith101BeforeAnyWindow) {
  Script s;
  std::ostringstream err;
  EXPECT_EQ(run(platform(s, "not-a-url"), err), 101);
  EXPECT_FALSE(s.ran);
  EXPECT_NE(err.str().find("thread 'mirel-context' panicked: called `Result::unwrap()` on an `Err` value: "),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("the application context panicked during creation\n"), std::string::npos);
}

TEST(RunSequence, BadVersionTextEndsWith101) {
  Script s;
  auto p = platform(s);
  p.version_text = "0.1";
  std::ostringstream err;
  EXPECT_EQ(run(p, err), 101);
  EXPECT_FALSE(s.ran);
}

TEST(RunSequence, RefusedBuilderThreadEndsWith101) {
  Script s;
  auto p = platform(s);
  p.builder_stack_bytes = std::size_t{1} << 62;  // no system grants this
  std::ostringstream err;
  EXPECT_EQ(run(p, err), 101);
  EXPECT_FALSE(s.ran);
  EXPECT_NE(err.str().find("unable to create thread with "), std::string::npos) << err.str();
}

TEST(RunSequence, WindowCreationFailureIsAFailedSetup) {
  Script s;
  s.fail_window = true;
  std::ostringstream err;
  EXPECT_EQ(run(platform(s), err), 101);
  EXPECT_NE(err.str().find("Failed to setup app: no display"), std::string::npos) << err.str();
}

TEST(RunSequence, PluginsRegisterInOrder) {
  Script s;
  std::vector<std::string> names;
  auto p = platform(s);
  auto builder = host::Builder::with_defaults();
  auto ctx = config::build_context(assets::embedded_asset_table(), {}, {"https://auth.velqoran.de/"});
  host::App app(std::move(builder), std::move(ctx), std::make_unique<FakeHost>(s));
  EXPECT_EQ(app.plugins().names(), (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources",
                                                             "image", "menu", "__mirel_channel__"}));
}

TEST(RunSequence, InvokeKeyIsDrawnPerBuilder) {
  EXPECT_NE(host::Builder::with_defaults().invoke_key, host::Builder::with_defaults().invoke_key);
}

}  // namespace
}  // namespace mirel
