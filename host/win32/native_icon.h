#pragma once
// An RGBA image as a window icon.

#include <windows.h>

#include "base/rgba_image.h"

namespace mirel::host::win32 {

// Null when the image is empty or its buffer does not match its size. The
// caller owns the icon (DestroyIcon).
HICON make_native_icon(const RgbaImage& image);

}  // namespace mirel::host::win32
