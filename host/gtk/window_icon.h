#pragma once
// The default window icon on Linux: the embedded icon image for the
// large-icon size, decoded into RGBA.

#include <optional>
#include <string>

#include "base/result.h"
#include "base/rgba_image.h"

namespace mirel::host::gtk {

// The large-icon size at a display scale: 32 pixels at scale 1, and the
// nearest embedded size that covers 32 x scale above it.
unsigned large_icon_size(int scale);

// The display scale that GDK will use, known before any display is opened.
int startup_scale();

Result<RgbaImage, std::string> decode_icon(unsigned size);

// Never fails outward: a failure is a warning and no icon.
std::optional<RgbaImage> load_default_window_icon();

}  // namespace mirel::host::gtk
