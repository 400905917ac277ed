/*
 * Tests the environment helpers used before the web view exists. apply_install_mode sets the
 * browser folder variable only for a fixed runtime, resolved against the executable's folder. The
 * folder and language helpers are checked against the system, and the missing-runtime dialog text
 * is pinned.
 */
#include "host/win32/webview_environment.h"

#include <gtest/gtest.h>

#include "config/context.h"
#include "host/win32/missing_runtime_dialog.h"

namespace mirel::host::win32 {
namespace {

namespace fs = std::filesystem;

std::optional<std::wstring> variable(const wchar_t* name) {
  wchar_t buffer[4096];
  DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
  // GetEnvironmentVariableW returns 0 for an unset variable, which maps to nullopt.
  if (n == 0) return std::nullopt;
  return std::wstring(buffer, n);
}

TEST(WebviewEnvironment, FixedRuntimeSetsTheVariableOtherKindsLeaveIt) {
  const wchar_t* name = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
  // The user's own value is set first so the test can see that the bundle's mode and a skipped
  // install both leave it untouched.
  SetEnvironmentVariableW(name, L"C:\\users\\own\\choice");
  apply_install_mode(config::make_bundle_settings().windows.webview_install_mode);
  apply_install_mode(config::InstallSkip{});
  EXPECT_EQ(variable(name), L"C:\\users\\own\\choice");

  // A relative runtime path is resolved beneath executable_folder().
  apply_install_mode(config::InstallFixedRuntime{fs::path("runtime") / "fixed"});
  EXPECT_EQ(variable(name), (executable_folder() / "runtime" / "fixed").wstring());
  // Passing null deletes the variable, so later tests start without it.
  SetEnvironmentVariableW(name, nullptr);
}

TEST(WebviewEnvironment, SystemFoldersAndLanguage) {
  auto local = local_app_data_folder();
  ASSERT_TRUE(local) << local.error();
  EXPECT_TRUE(fs::is_directory(*local)) << local->string();
  EXPECT_TRUE(local->is_absolute());

  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_EQ(executable_folder(), fs::path(std::wstring(path, n)).parent_path());

  // The language is a locale name the system knows again.
  std::string language = user_interface_language();
  ASSERT_FALSE(language.empty());
  std::wstring wide(language.begin(), language.end());
  // LocaleNameToLCID returns 0 for a name the system does not know.
  EXPECT_NE(LocaleNameToLCID(wide.c_str(), LOCALE_ALLOW_NEUTRAL_NAMES), 0u) << language;
}

TEST(MissingRuntimeDialog, TextAndLink) {
  // The text is pinned word for word, including the link markup that the dialog shows as a link.
  EXPECT_EQ(missing_runtime_text(),
            L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from "
            L"<A href=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
            L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n\n"
            L"You may have it installed on another user account, but it is not available for this one.\n");
}

}  // namespace
}  // namespace mirel::host::win32
