/*
 * Sets process DPI awareness and answers DPI questions, finding each system call by name at run
 * time and falling back to an older call, or to the screen's device capabilities, when a newer one
 * is missing or fails. enable_dpi_awareness tries the awareness-context call, then the shcore
 * process level, then the oldest process-wide flag, and reports which one took effect. window_dpi,
 * primary_monitor_dpi and outer_size_for_client then give per-monitor values. to_physical scales a
 * length from the 96-DPI logical baseline.
 */
#include "host/win32/dpi.h"

#include <cmath>

namespace mirel::host::win32 {
namespace {

// Reuses a module that is already loaded, otherwise loads it and leaves it loaded. Gives null when
// either the module or the export is missing. The cast through void* turns the untyped procedure
// address into F.
template <class F>
F lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (!handle) handle = LoadLibraryW(module);
  if (!handle) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// Values of the system's awareness contexts and process awareness levels.
const auto kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
const auto kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kEffectiveDpi = 0;

}  // namespace

DpiAwareness enable_dpi_awareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  using SetAwareness = HRESULT(WINAPI*)(int);
  using SetAware = BOOL(WINAPI*)();
  if (auto set_context = lookup<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // When V2 is refused, a second context call with V1 follows; none means both were refused.
    if (set_context(kPerMonitorAwareV2)) return DpiAwareness::per_monitor_v2;
    return set_context(kPerMonitorAware) ? DpiAwareness::per_monitor : DpiAwareness::none;
  }
  // Reached only when the context call does not exist. A failing HRESULT here gives none and does
  // not go on to the oldest call.
  if (auto set_awareness = lookup<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness"))
    return SUCCEEDED(set_awareness(kProcessPerMonitorDpiAware)) ? DpiAwareness::per_monitor_shcore
                                                                 : DpiAwareness::none;
  if (auto set_aware = lookup<SetAware>(L"user32.dll", "SetProcessDPIAware"))
    return set_aware() ? DpiAwareness::system_aware : DpiAwareness::none;
  return DpiAwareness::none;
}

UINT primary_monitor_dpi() {
  using GetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // The origin lies on the primary monitor, and MONITOR_DEFAULTTOPRIMARY also covers the case
  // where no monitor matches.
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (auto get = lookup<GetDpiForMonitor>(L"shcore.dll", "GetDpiForMonitor")) {
    UINT x = 0, y = 0;
    // A zero x counts as a failure, so the device-context query below decides.
    if (SUCCEEDED(get(monitor, kEffectiveDpi, &x, &y)) && x) return x;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // Without a screen DC, or with a non-positive value, the result is 96.
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT window_dpi(HWND window) {
  using GetDpiForWindow = UINT(WINAPI*)(HWND);
  if (auto get = lookup<GetDpiForWindow>(L"user32.dll", "GetDpiForWindow"))
    if (UINT dpi = get(window)) return dpi;
  HDC dc = GetDC(window);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  if (dc) ReleaseDC(window, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int to_physical(double logical, UINT dpi) {
  // Rounds half away from zero. For example, 10 logical at 120 DPI is 10 * 120 / 96 = 12.5, which
  // gives 13.
  return static_cast<int>(std::lround(logical * static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI));
}

SIZE outer_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  RECT rect{0, 0, width, height};
  auto adjust = lookup<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
  // The menu argument is FALSE, so the frame is sized for a window without a menu bar. When the
  // per-DPI call is missing or fails, the older call uses the system DPI instead of `dpi`. The
  // adjusted rect has negative left and top, so the outer size is right - left and bottom - top.
  if (!(adjust && adjust(&rect, style, FALSE, ex_style, dpi))) AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace mirel::host::win32
