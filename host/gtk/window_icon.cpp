/*
 * Picks and decodes the embedded window icon for Linux. load_default_window_icon reads the display
 * scale from GDK_SCALE and maps it to one of the embedded sizes 32, 48 or 64. It decodes that PNG
 * through a gdk-pixbuf loader into tightly packed 8-bit RGBA rows. Any failure along the way
 * becomes a logged warning and no icon.
 */
#include "host/gtk/window_icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <string>

#include "assets/icon_images.h"
#include "base/log.h"

namespace mirel::host::gtk {

unsigned large_icon_size(int scale) {
  if (scale < 1) scale = 1;
  const unsigned wanted = 32u * static_cast<unsigned>(scale);
  // The first embedded size of at least 32 x scale wins. Scale 1 wants 32 and gets 32, and scale 2
  // wants 64 and gets 64. Scale 3 wants 96, matches none and falls through to 64.
  for (unsigned size : {32u, 48u, 64u})
    if (size >= wanted) return size;
  return 64;
}

int startup_scale() {
  // GDK reads the same variable when it opens the display.
  const char* env = std::getenv("GDK_SCALE");
  int scale = env ? std::atoi(env) : 1;
  return scale >= 1 ? scale : 1;
}

Result<RgbaImage, std::string> decode_icon(unsigned size) {
  auto png = assets::icon_png(size);
  if (png.empty()) return Err(std::string("no icon image of ") + std::to_string(size) + " pixels");
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (!loader) {
    std::string message = error ? error->message : "no PNG loader";
    if (error) g_error_free(error);
    return Err(message);
  }
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error);
  // Close runs even after a failed write so the loader is finished. It only gets the error slot
  // when the write left it empty, because GLib expects a GError slot to be set at most once.
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  // The pixbuf belongs to the loader, so every read of it must happen before the loader is
  // released below.
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    std::string message = error ? error->message : "the image did not decode";
    if (error) g_error_free(error);
    g_object_unref(loader);
    return Err(message);
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) {
    g_object_unref(loader);
    return Err(std::string("unsupported pixel format"));
  }
  RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  image.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed by rowstride, which can exceed width x channels, while the output is
    // packed at exactly 4 bytes per pixel: a 32-pixel RGB row reads 96 bytes and writes 128.
    const guchar* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guchar* p = row + static_cast<std::size_t>(x) * channels;
      image.rgba.insert(image.rgba.end(), {p[0], p[1], p[2], alpha ? p[3] : guchar{255}});
    }
  }
  g_object_unref(loader);
  return image;
}

std::optional<RgbaImage> load_default_window_icon() {
  auto icon = decode_icon(large_icon_size(startup_scale()));
  if (icon) return std::move(icon).value();
  log::warning("failed to load the default window icon from the application icon resource: " + icon.error());
  return std::nullopt;
}

}  // namespace mirel::host::gtk
