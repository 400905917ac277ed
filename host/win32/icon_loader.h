#pragma once
// Reads the executable's icon group back out of a module as an RGBA image:
// the default window icon of the application context.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"

namespace mirel::host::win32 {

// The loader asks for this ID, so the resource script must give the group it.
inline constexpr WORD kIconGroupId = 32512;

struct IconError {
  HRESULT code = E_FAIL;
  std::string message;

  // "<message> (0x<code>)", as the warning record carries it.
  std::string description() const;
};

// Where the loader takes the system's icon metrics and the module that holds
// the icon group from. The defaults are the system's and the executable's;
// tests substitute either.
struct IconSource {
  std::function<int(int index)> metric = [](int index) { return GetSystemMetrics(index); };
  std::function<HMODULE()> module = [] { return GetModuleHandleW(nullptr); };
};

// width x height x 4 bytes of the bitmap, blue, green, red, alpha, rows top
// to bottom.
Result<std::vector<std::uint8_t>, IconError> read_bitmap_pixels(HBITMAP bitmap, int width, int height);

// The icon group at exactly width x height; the system picks the closest
// entry and scales it when none matches.
Result<RgbaImage, IconError> load_icon_group(const IconSource& source, int width, int height);

// The group at the system's large-icon size (32 on an axis whose metric is
// not positive). A failure is logged as a warning and gives no icon.
std::optional<RgbaImage> load_default_window_icon(const IconSource& source = {});

}  // namespace mirel::host::win32
