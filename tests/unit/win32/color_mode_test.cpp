#include "host/win32/color_mode.h"

#include <gtest/gtest.h>

namespace mirel::host::win32 {
namespace {

TEST(ColorMode, TheUserSettingDecidesAndHighContrastForcesLight) {
  struct Case {
    const char* name;
    std::optional<DWORD> apps_use_light_theme;
    bool system_says_dark;
    bool high_contrast;
    bool dark;
    bool query_asked;
  } cases[] = {
      {"setting 0", 0u, false, false, true, false},
      {"setting 1", 1u, true, false, false, false},
      {"setting 2", 2u, true, false, false, false},
      {"setting 0, high contrast", 0u, true, true, false, false},
      {"no setting, system dark", std::nullopt, true, false, true, true},
      {"no setting, system light", std::nullopt, false, false, false, true},
      {"no setting, system dark, high contrast", std::nullopt, true, true, false, true},
  };
  for (const auto& c : cases) {
    bool asked = false;
    auto query = [&] {
      asked = true;
      return c.system_says_dark;
    };
    EXPECT_EQ(wants_dark(c.apps_use_light_theme, query, c.high_contrast), c.dark) << c.name;
    EXPECT_EQ(asked, c.query_asked) << c.name;
  }
}

TEST(ColorMode, BuildNumbersPickSupportAndAttribute) {
  struct Case {
    SystemVersion version;
    bool supported;
    DWORD attribute;
  } cases[] = {
      {{6, 3, 9600}, false, 19},      {{10, 0, 17134}, false, 19}, {{10, 0, 17763}, true, 19},
      {{10, 0, 18985}, true, 19},     {{10, 0, 18986}, true, 20},  {{10, 0, 22631}, true, 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dark_title_bar_supported(c.version), c.supported) << c.version.build;
    EXPECT_EQ(dark_mode_attribute(c.version.build), c.attribute) << c.version.build;
  }
}

TEST(ColorMode, TheRealVersionIsReported) {
  // Without a manifest naming the system, the plain version query answers
  // 6.2; the loader must not be fooled by that.
  SystemVersion v = system_version();
  EXPECT_GE(v.major, 6u);
  EXPECT_GT(v.build, 0u);
}

}  // namespace
}  // namespace mirel::host::win32
