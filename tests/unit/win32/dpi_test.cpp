/*
 * Checks the DPI helpers: to_physical scales a logical length by dpi/96 and rounds to the nearest
 * pixel, and outer_size_for_client must match the system's own frame adjustment for the same
 * style.
 */
#include "host/win32/dpi.h"

#include <gtest/gtest.h>

namespace mirel::host::win32 {
namespace {

// Worked cases: 820 at 144 is 820 × 1.5 = 1230; 481 at 120 is 601.25, which becomes 601; 1.5 at 96
// gives 2, so a half rounds up.
TEST(Dpi, LogicalToPhysicalRoundsToTheNearestPixel) {
  struct Case {
    double logical;
    UINT dpi;
    int physical;
  } cases[] = {{480, 96, 480}, {820, 96, 820},  {480, 144, 720}, {820, 144, 1230},
               {380, 120, 475}, {560, 120, 700}, {481, 120, 601}, {1.5, 96, 2}};
  for (const auto& c : cases) EXPECT_EQ(to_physical(c.logical, c.dpi), c.physical) << c.logical << " at " << c.dpi;
}

TEST(Dpi, TheFrameIsAddedAroundTheClientArea) {
  const DWORD style = WS_OVERLAPPEDWINDOW;
  SIZE outer = outer_size_for_client(480, 820, style, WS_EX_APPWINDOW, 96);
  RECT expected{0, 0, 480, 820};
  // At 96 DPI logical and physical pixels are equal, so the system's unscaled adjustment is the
  // expected outer size.
  AdjustWindowRectEx(&expected, style, FALSE, WS_EX_APPWINDOW);
  EXPECT_EQ(outer.cx, expected.right - expected.left);
  EXPECT_EQ(outer.cy, expected.bottom - expected.top);
  EXPECT_GT(outer.cy - 820, outer.cx - 480) << "the caption adds to the height";
}

}  // namespace
}  // namespace mirel::host::win32
