#pragma once
// An image as width x height pixels of red, green, blue, alpha bytes, rows top
// to bottom.

#include <cstdint>
#include <vector>

namespace mirel {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace mirel
