/*
 * Loads the icon group resource at a requested size and returns it as an RGBA image.
 * load_icon_group loads the icon and takes its colour and mask bitmaps through GetIconInfo. It
 * reads them through read_bitmap_pixels as top-down 32-bit BGRA, builds alpha from the mask when
 * the colour bitmap has none, and swaps to RGBA. IconParts and MemoryDc own the GDI handles, so
 * every early return releases them. Errors carry an HRESULT and the system's message, and
 * load_default_window_icon turns them into a logged warning.
 */
#include "host/win32/icon_loader.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/log.h"
#include "host/win32/text.h"

namespace mirel::host::win32 {
namespace {

// Must run right after the failing call, before anything else can overwrite the thread's last
// error code.
IconError last_error() {
  DWORD code = GetLastError();
  // A failed call that left no error code is still a failure.
  if (code == ERROR_SUCCESS) return {E_FAIL, system_message(static_cast<DWORD>(E_FAIL))};
  return {HRESULT_FROM_WIN32(code), system_message(code)};
}

constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80070032);

// The icon and the two bitmaps GetIconInfo hands out, released together on
// every path.
struct IconParts {
  HICON icon = nullptr;
  ICONINFO info{};
  IconParts() = default;
  IconParts(const IconParts&) = delete;
  IconParts& operator=(const IconParts&) = delete;
  // GetIconInfo hands out its own bitmaps, separate from the icon, so both bitmaps and the icon
  // are released here.
  ~IconParts() {
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (icon) DestroyIcon(icon);
  }
};

struct MemoryDc {
  // Created at construction. It is null when creation fails, and read_bitmap_pixels checks for
  // that before use.
  HDC dc = CreateCompatibleDC(nullptr);
  MemoryDc() = default;
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() {
    if (dc) DeleteDC(dc);
  }
};

}  // namespace

std::string IconError::description() const {
  char code_text[16];
  // %08lX pads to eight upper-case hex digits, so a negative HRESULT prints as its unsigned bit
  // pattern. Sixteen bytes hold "0x", the eight digits and the terminator.
  std::snprintf(code_text, sizeof code_text, "0x%08lX", static_cast<unsigned long>(code));
  return message + " (" + code_text + ")";
}

Result<std::vector<std::uint8_t>, IconError> read_bitmap_pixels(HBITMAP bitmap, int width, int height) {
  if (width <= 0 || height <= 0)
    return Err(IconError{E_INVALIDARG, "width and height must lie between 1 and 2147483647"});
  constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
  auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Checks before allocating that w*h fits and then that w*h*4 fits. With a 32-bit size_t, 40000 x
  // 40000 = 1.6e9 passes the first test but exceeds max/4 (about 1.07e9), so it is rejected.
  if (w > max / h || w * h > max / 4)
    return Err(IconError{E_INVALIDARG, "the pixel buffer of width x height x 4 bytes does not fit in memory"});
  std::vector<std::uint8_t> pixels(w * h * 4, 0);

  MemoryDc memory;
  if (!memory.dc) return Err(last_error());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Returns the number of scan lines copied. Any count short of height, including 0 on failure, is
  // an error.
  int copied = GetDIBits(memory.dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  if (copied != height)
    return Err(IconError{E_FAIL, "GetDIBits copied " + std::to_string(copied) + " of " + std::to_string(height) +
                                     " scan lines"});
  return pixels;
}

Result<RgbaImage, IconError> load_icon_group(const IconSource& source, int width, int height) {
  if (width <= 0 || height <= 0)
    return Err(IconError{E_INVALIDARG, "width and height must lie between 1 and 2147483647"});
  HMODULE module = source.module();
  if (!module) return Err(last_error());

  IconParts parts;
  // Without LR_SHARED the icon is a private copy, which IconParts destroys.
  HANDLE image = LoadImageW(module, MAKEINTRESOURCEW(kIconGroupId), IMAGE_ICON, width, height, LR_DEFAULTCOLOR);
  if (!image || image == INVALID_HANDLE_VALUE) return Err(last_error());
  parts.icon = static_cast<HICON>(image);
  if (!GetIconInfo(parts.icon, &parts.info)) {
    // Clearing info makes sure the destructor deletes only bitmaps that a successful call handed
    // out.
    parts.info = {};
    return Err(last_error());
  }
  // A monochrome icon has no colour bitmap; its mask carries both images, and this loader does not
  // split them.
  if (!parts.info.hbmColor) return Err(IconError{kNotSupported, "monochrome icons are not supported"});

  auto color = read_bitmap_pixels(parts.info.hbmColor, width, height);
  if (!color) return Err(color.error());
  auto& pixels = *color;

  bool has_alpha = false;
  // Any non-zero alpha byte means the colour bitmap carries its own transparency. An alpha channel
  // that is all zero is taken as no alpha.
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0) {
      has_alpha = true;
      break;
    }
  if (!has_alpha) {
    // Without an alpha channel the mask says which pixels show: black shows.
    auto mask = read_bitmap_pixels(parts.info.hbmMask, width, height);
    if (!mask) return Err(mask.error());
    std::size_t count = std::min(pixels.size(), mask->size()) / 4;
    // Each mask pixel is read as 32-bit, and its blue byte decides. Blue 0 (black) gives alpha
    // 255, and blue 255 (white) gives alpha 0. Taking the smaller size as count keeps the loop
    // inside both buffers.
    for (std::size_t p = 0; p < count; ++p) pixels[p * 4 + 3] = (*mask)[p * 4] == 0 ? 255 : 0;
  }
  // Swapping bytes 0 and 2 of each pixel turns BGRA into RGBA; alpha stays at byte 3.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);

  return RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(pixels)};
}

std::optional<RgbaImage> load_default_window_icon(const IconSource& source) {
  int width = source.metric(SM_CXICON);
  int height = source.metric(SM_CYICON);
  // A non-positive metric on an axis falls back to 32 on that axis alone.
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  auto icon = load_icon_group(source, width, height);
  if (!icon) {
    log::warning("failed to load the default window icon from the application icon resource: " +
                 icon.error().description());
    return std::nullopt;
  }
  return std::move(*icon);
}

}  // namespace mirel::host::win32
