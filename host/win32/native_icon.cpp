#include "host/win32/native_icon.h"

#include <limits>
#include <vector>

namespace mirel::host::win32 {

HICON make_native_icon(const RgbaImage& image) {
  constexpr std::uint32_t max_side = 1 << 15;
  if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side ||
      image.rgba.size() != std::size_t{image.width} * image.height * 4)
    return nullptr;
  std::vector<std::uint8_t> bgra(image.rgba);
  for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  // The AND mask is one bit per pixel, rows padded to 16 bits. A pixel is
  // masked out unless it is fully opaque; the alpha channel governs drawing.
  std::size_t row_bytes = ((image.width + 15) / 16) * 2;
  std::vector<std::uint8_t> mask(row_bytes * image.height, 0);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t alpha = image.rgba[(std::size_t{y} * image.width + x) * 4 + 3];
      if (static_cast<std::uint8_t>(alpha + 1) != 0) mask[y * row_bytes + x / 8] |= 0x80 >> (x % 8);
    }
  return CreateIcon(GetModuleHandleW(nullptr), static_cast<int>(image.width), static_cast<int>(image.height), 1, 32,
                    mask.data(), bgra.data());
}

}  // namespace mirel::host::win32
