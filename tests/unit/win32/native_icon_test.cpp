/*
 * Tests make_native_icon, which turns an RGBA image into a native icon. The color bitmap read back
 * holds BGRA with alpha kept, and the mask bit is set for every pixel whose alpha is below 255. An
 * image whose byte count differs from width × height × 4 gives null.
 */
#include "host/win32/native_icon.h"

#include <gtest/gtest.h>

#include "host/win32/icon_loader.h"

namespace mirel::host::win32 {
namespace {

TEST(NativeIcon, KeepsEveryPixelAndMasksAllButOpaqueOnes) {
  RgbaImage image{4, 2, {}};
  const std::uint8_t alphas[] = {255, 254, 128, 0, 1, 255, 0, 255};
  // Pixel i gets red 10+i, green 20+i and blue 30+i, so a swapped channel shows up.
  for (std::uint8_t i = 0; i < 8; ++i) image.rgba.insert(image.rgba.end(), {std::uint8_t(10 + i), std::uint8_t(20 + i), std::uint8_t(30 + i), alphas[i]});
  HICON icon = make_native_icon(image);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  auto color = read_bitmap_pixels(info.hbmColor, 4, 2);
  auto mask = read_bitmap_pixels(info.hbmMask, 4, 2);
  // The bitmaps from GetIconInfo belong to the caller, so they are freed before any assertion can
  // return early.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  ASSERT_TRUE(color);
  ASSERT_TRUE(mask);
  for (std::size_t p = 0; p < 8; ++p) {
    EXPECT_EQ((*color)[p * 4 + 0], image.rgba[p * 4 + 2]) << "blue of pixel " << p;
    EXPECT_EQ((*color)[p * 4 + 1], image.rgba[p * 4 + 1]) << "green of pixel " << p;
    EXPECT_EQ((*color)[p * 4 + 2], image.rgba[p * 4 + 0]) << "red of pixel " << p;
    EXPECT_EQ((*color)[p * 4 + 3], alphas[p]) << "alpha of pixel " << p;
    // A zero mask byte means opaque, so pixel 1, with alpha 254, must still have its mask set.
    EXPECT_EQ((*mask)[p * 4] == 0, alphas[p] == 255) << "mask of pixel " << p;
  }
}

TEST(NativeIcon, ImagesThatDoNotMatchTheirSizeMakeNoIcon) {
  EXPECT_EQ(make_native_icon(RgbaImage{}), nullptr);
  // A 2×2 image needs 16 bytes, so 15 bytes is refused.
  EXPECT_EQ(make_native_icon(RgbaImage{2, 2, std::vector<std::uint8_t>(15)}), nullptr);
}

}  // namespace
}  // namespace mirel::host::win32
