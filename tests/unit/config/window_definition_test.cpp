#include "config/window_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirel::config {
namespace {

TEST(WindowDefinition, TextFormHasEveryKeyInFieldOrderWithTheProgramsValues) {
  auto w = make_main_window("https://auth.velqoran.de/");
  auto j = to_json(w);
  using json = nlohmann::ordered_json;
  // key, value: the whole record, in order.
  const std::vector<std::pair<std::string, json>> expected = {
      {"label", "main"},
      {"create", true},
      {"url", "https://auth.velqoran.de/"},
      {"userAgent", nullptr},
      {"dragDropEnabled", true},
      {"center", false},
      {"x", nullptr},
      {"y", nullptr},
      {"width", 480.0},
      {"height", 820.0},
      {"minWidth", 380.0},
      {"minHeight", 560.0},
      {"maxWidth", nullptr},
      {"maxHeight", nullptr},
      {"preventOverflow", nullptr},
      {"resizable", true},
      {"maximizable", true},
      {"minimizable", true},
      {"closable", true},
      {"title", "Mirel Auth"},
      {"fullscreen", false},
      {"focus", true},
      {"focusable", true},
      {"transparent", false},
      {"maximized", false},
      {"visible", true},
      {"decorations", true},
      {"alwaysOnBottom", false},
      {"alwaysOnTop", false},
      {"visibleOnAllWorkspaces", false},
      {"contentProtected", false},
      {"skipTaskbar", false},
      {"windowClassname", nullptr},
      {"noRedirectionBitmap", false},
      {"theme", nullptr},
      {"titleBarStyle", "Visible"},
      {"trafficLightPosition", nullptr},
      {"hiddenTitle", false},
      {"acceptFirstMouse", false},
      {"tabbingIdentifier", nullptr},
      {"additionalBrowserArgs", nullptr},
      {"shadow", true},
      {"windowEffects", nullptr},
      {"incognito", false},
      {"parent", nullptr},
      {"proxyUrl", nullptr},
      {"zoomHotkeysEnabled", false},
      {"browserExtensionsEnabled", false},
      {"useHttpsScheme", false},
      {"devtools", nullptr},
      {"backgroundColor", nullptr},
      {"backgroundThrottling", nullptr},
      {"javascriptDisabled", false},
      {"allowLinkPreview", true},
      {"disableInputAccessoryView", false},
      {"dataDirectory", nullptr},
      {"dataStoreIdentifier", nullptr},
      {"scrollBarStyle", "default"},
      {"limitNavigationsToAppBoundDomains", false},
      {"activityName", nullptr},
      {"createdByActivityName", nullptr},
      {"requestedBySceneIdentifier", nullptr},
      {"generalAutofillEnabled", true},
  };
  ASSERT_EQ(j.size(), expected.size());
  std::size_t i = 0;
  for (const auto& [key, value] : j.items()) {
    EXPECT_EQ(key, expected[i].first) << "field " << i;
    EXPECT_EQ(value, expected[i].second) << key;
    ++i;
  }
}

TEST(WindowDefinition, ServiceAddressIsAParsedExternalUrl) {
  auto w = make_main_window("https://auth.velqoran.de/");
  auto* external = std::get_if<WebviewUrl::External>(&w.url.value);
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->url.scheme, "https");
  EXPECT_EQ(external->url.host, "auth.velqoran.de");
  EXPECT_EQ(external->url.pathname(), "/");
  EXPECT_FALSE(external->url.port);
}

TEST(WindowDefinition, UnparsableServiceAddressIsTheUnwrapFailure) {
  try {
    make_main_window("not-a-url");
    FAIL() << "parsed";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("called `Result::unwrap()` on an `Err` value: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace mirel::config
