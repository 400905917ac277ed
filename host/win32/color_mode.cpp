/*
 * Decides and applies a dark title bar on Windows. The wish for dark comes from the per-user
 * AppsUseLightTheme registry value, or from uxtheme's own query when that value cannot be read.
 * High contrast always turns it to light. Applying it sets a DWM window attribute whose number
 * depends on the system build, and both steps do nothing below the supported version.
 */
#include "host/win32/color_mode.h"

#include <dwmapi.h>

namespace mirel::host::win32 {
namespace {

std::optional<DWORD> apps_use_light_theme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// The system's own answer lives in an unnamed export of uxtheme.
bool system_dark_mode_query() {
  HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
  if (!uxtheme) uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!uxtheme) return false;
  using Query = BOOL(WINAPI*)();
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(132))));
  return query && query();
}

bool high_contrast_on() {
  HIGHCONTRASTW info{};
  info.cbSize = sizeof info;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof info, &info, 0) && (info.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

SystemVersion system_version() {
  // The layout matches OSVERSIONINFOW, which RtlGetVersion fills; a missing export or a nonzero
  // status gives an empty version.
  struct VersionInfo {
    ULONG size, major, minor, build, platform;
    WCHAR service_pack[128];
  } info{};
  info.size = sizeof info;
  using RtlGetVersion = LONG(WINAPI*)(VersionInfo*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  if (!get || get(&info) != 0) return {};
  return SystemVersion{info.major, info.minor, info.build};
}

bool dark_title_bar_supported(const SystemVersion& v) {
  // 10.0.17134 is refused, while 10.0.17763 and later are accepted, as is any major version above
  // 10.
  return v.major > 10 || (v.major == 10 && v.minor == 0 && v.build >= 17763);
}

// Build 18362 gets attribute 19, and build 19041 gets 20.
DWORD dark_mode_attribute(DWORD build) { return build < 18986 ? 19 : 20; }

bool wants_dark(std::optional<DWORD> apps_use_light_theme, const std::function<bool()>& system_query,
                bool high_contrast) {
  // A readable value decides alone, with 0 meaning dark; the query runs only when the value cannot
  // be read.
  bool dark = apps_use_light_theme ? *apps_use_light_theme == 0 : system_query();
  return dark && !high_contrast;
}

bool system_wants_dark() {
  if (!dark_title_bar_supported(system_version())) return false;
  return wants_dark(apps_use_light_theme(), system_dark_mode_query, high_contrast_on());
}

bool apply_dark_mode(HWND window, bool dark) {
  SystemVersion version = system_version();
  if (!dark_title_bar_supported(version)) return false;
  // Passing false clears the attribute, so the same call switches a window back to light.
  BOOL value = dark ? TRUE : FALSE;
  return SUCCEEDED(DwmSetWindowAttribute(window, dark_mode_attribute(version.build), &value, sizeof value));
}

}  // namespace mirel::host::win32
