#pragma once
// The title bar's light or dark mode, following the system's app mode.

#include <windows.h>

#include <functional>
#include <optional>

namespace mirel::host::win32 {

struct SystemVersion {
  DWORD major = 0;
  DWORD minor = 0;
  DWORD build = 0;
};

// The real version (not the one a manifest-less program is told).
SystemVersion system_version();

// Dark title bars exist from Windows 10 build 17763 on.
bool dark_title_bar_supported(const SystemVersion& version);
// The composition attribute for immersive dark mode: 19 before build 18986.
DWORD dark_mode_attribute(DWORD build);

// "AppsUseLightTheme" 0 asks for dark, any other value for light; without
// the value the system's own query decides. High contrast always means light.
bool wants_dark(std::optional<DWORD> apps_use_light_theme, const std::function<bool()>& system_query,
                bool high_contrast);

// What the current user's settings ask for now; light where dark title bars
// do not exist.
bool system_wants_dark();

// Sets the window's attribute; false when the system refused (ignored by the
// callers: the window keeps the system's default).
bool apply_dark_mode(HWND window, bool dark);

}  // namespace mirel::host::win32
