#pragma once
// Process DPI awareness and the conversion of logical sizes to the physical
// pixels of a monitor or window.

#include <windows.h>

namespace mirel::host::win32 {

// Which awareness call took effect, newest first.
enum class DpiAwareness { per_monitor_v2, per_monitor, per_monitor_shcore, system_aware, none };

// Asks for the best per-monitor awareness this system offers. Every call is
// looked up at run time, so the program starts on systems without the newer
// ones. Once per process, before any window exists.
DpiAwareness enable_dpi_awareness();

// Effective DPI of the monitor that holds the screen origin.
UINT primary_monitor_dpi();
// The window's DPI; the system's when the per-window query is missing.
UINT window_dpi(HWND window);

// A logical length at `dpi`, to the nearest whole pixel.
int to_physical(double logical, UINT dpi);

// The outer size of a window whose client area is width x height physical
// pixels, with the frame that `style` gives it at `dpi`.
SIZE outer_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace mirel::host::win32
