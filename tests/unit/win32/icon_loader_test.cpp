/*
 * Tests the icon loader. It reads an icon group from a module's resources through an IconSource,
 * which supplies the module and the system's icon metrics, and returns an RGBA image.
 * load_icon_group returns the error itself, while load_default_window_icon turns any failure into
 * no icon and one logged warning. Fixtures are resource-only modules that sit beside the test
 * program, and LogCapture routes warnings into a vector while it lives.
 */
#include "host/win32/icon_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "expected_icons.h"

namespace mirel::host::win32 {
namespace {

// Copies a generated pixel table into a vector so that it compares with an image's rgba through
// ==.
std::vector<std::uint8_t> bytes(const unsigned char* data, std::size_t size) { return {data, data + size}; }

// A module beside the test program, loaded once and kept for the process.
HMODULE fixture(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  // Keeps the folder with its trailing separator so the name appends directly; without any
  // separator, npos + 1 wraps to 0 and the bare name is used.
  folder.resize(folder.find_last_of(L"\\/") + 1);
  // The handle is never freed, so it stays valid for every later case.
  HMODULE module = LoadLibraryW((folder + name).c_str());
  EXPECT_NE(module, nullptr) << "cannot load the fixture module";
  return module;
}

// The fake metric answers only SM_CXICON and SM_CYICON; every other index gives 0.
IconSource from(HMODULE module, int cx = 32, int cy = 32) {
  IconSource s;
  s.module = [module] { return module; };
  s.metric = [cx, cy](int index) { return index == SM_CXICON ? cx : index == SM_CYICON ? cy : 0; };
  return s;
}

// The sink keeps only warnings, and the destructor installs an empty sink, so each capture is
// scoped to one loop iteration.
struct LogCapture {
  std::vector<std::string> warnings;
  LogCapture() {
    log::set_sink([this](log::Level l, std::string_view m) {
      if (l == log::Level::warning) warnings.emplace_back(m);
    });
  }
  ~LogCapture() { log::set_sink({}); }
};

TEST(IconLoader, ReadsTheExecutablesOwnGroupAtTheLargeIconSize) {
  struct Case {
    const char* name;
    int cx, cy;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"100 % scaling", 32, 32, bytes(kIcon32, sizeof kIcon32)},
      {"150 % scaling", 48, 48, bytes(kIcon48, sizeof kIcon48)},
      {"no metrics", 0, -7, bytes(kIcon32, sizeof kIcon32)},
  };
  for (const auto& c : cases) {
    IconSource source;  // the default module: this executable
    // Only the fake metric is borrowed; the module stays at its default.
    source.metric = from(nullptr, c.cx, c.cy).metric;
    LogCapture log;
    auto icon = load_default_window_icon(source);
    ASSERT_TRUE(icon) << c.name << ": " << (log.warnings.empty() ? "" : log.warnings[0]);
    // The side follows the expected table: a table the size of the 48-pixel one means 48, anything
    // else means 32.
    std::uint32_t side = c.expected.size() == sizeof kIcon48 ? 48 : 32;
    EXPECT_EQ(icon->width, side) << c.name;
    EXPECT_EQ(icon->height, side) << c.name;
    EXPECT_TRUE(icon->rgba == c.expected) << c.name << ": pixels differ from the PNG image";
    EXPECT_TRUE(log.warnings.empty()) << c.name;
  }
}

// {48, 0} gives 48×32, so a non-positive metric falls back to 32 on its own axis only; {24, 64}
// shows that positive metrics are used as given, even when they are not square.
TEST(IconLoader, MetricFallbackIsPerAxis) {
  struct Case {
    int cx, cy;
    std::uint32_t width, height;
  } cases[] = {{48, 0, 48, 32}, {-1, 48, 32, 48}, {0, 0, 32, 32}, {24, 64, 24, 64}};
  for (const auto& c : cases) {
    IconSource source;
    source.metric = from(nullptr, c.cx, c.cy).metric;
    auto icon = load_default_window_icon(source);
    ASSERT_TRUE(icon) << c.cx << "x" << c.cy;
    EXPECT_EQ(icon->width, c.width) << c.cx << "x" << c.cy;
    EXPECT_EQ(icon->height, c.height) << c.cx << "x" << c.cy;
    // Four bytes per pixel, e.g. 48 × 32 × 4 = 6144.
    EXPECT_EQ(icon->rgba.size(), std::size_t{c.width} * c.height * 4) << c.cx << "x" << c.cy;
  }
}

TEST(IconLoader, WithoutAlphaTheMaskDecides) {
  // This fixture's images carry no alpha channel, so transparency must come from the AND mask.
  HMODULE module = fixture(L"icons-noalpha.dll");
  struct Case {
    int side;
    std::vector<std::uint8_t> expected;
  } cases[] = {{32, bytes(kNoAlpha32, sizeof kNoAlpha32)}, {48, bytes(kNoAlpha48, sizeof kNoAlpha48)}};
  for (const auto& c : cases) {
    // Asks for the size explicitly, so the metric getter does not decide the size here.
    auto icon = load_icon_group(from(module), c.side, c.side);
    ASSERT_TRUE(icon) << c.side << ": " << icon.error().description();
    EXPECT_TRUE(icon->rgba == c.expected) << c.side << ": opaque where the mask is black, clear where white";
  }
}

// Each failure is checked twice: once directly from load_icon_group, and once through the default
// loader, which must return nothing and log exactly prefix plus that same description.
TEST(IconLoader, FailuresGiveNoIconAndOneWarning) {
  const std::string prefix = "failed to load the default window icon from the application icon resource: ";
  struct Case {
    const char* name;
    HMODULE module;
    HRESULT code;
    std::string message;  // empty: the system's text
  } cases[] = {
      {"no icon group", fixture(L"icons-none.dll"), HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND), ""},
      {"monochrome group", fixture(L"icons-mono.dll"), static_cast<HRESULT>(0x80070032),
       "monochrome icons are not supported"},
  };
  for (const auto& c : cases) {
    auto loaded = load_icon_group(from(c.module), 32, 32);
    ASSERT_FALSE(loaded) << c.name;
    // The missing-group case depends on which error the system reports, so any of three resource
    // errors is accepted.
    if (!c.message.empty()) {
      EXPECT_EQ(loaded.error().code, c.code) << c.name;
      EXPECT_EQ(loaded.error().message, c.message) << c.name;
    } else {
      // The system names the missing resource one way or another.
      EXPECT_TRUE(loaded.error().code == HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND) ||
                  loaded.error().code == HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND) ||
                  loaded.error().code == HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND))
          << c.name << ": " << loaded.error().description();
    }
    // Created after the direct call so that only the default loader's warning is counted.
    LogCapture log;
    EXPECT_EQ(load_default_window_icon(from(c.module)), std::nullopt) << c.name;
    ASSERT_EQ(log.warnings.size(), 1u) << c.name;
    EXPECT_EQ(log.warnings[0], prefix + loaded.error().description()) << c.name;
  }
}

// Both 0 and -1 fail the size check with E_INVALIDARG, even with a default-constructed source.
TEST(IconLoader, RejectsSizesOutsideTheSignedRange) {
  for (auto [w, h] : {std::pair{0, 32}, std::pair{32, -1}}) {
    auto loaded = load_icon_group(IconSource{}, w, h);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, E_INVALIDARG);
    EXPECT_EQ(loaded.error().message, "width and height must lie between 1 and 2147483647");
  }
}

}  // namespace
}  // namespace mirel::host::win32
