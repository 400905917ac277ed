#pragma once
// The application icon's PNG images, built into the executable for hosts
// whose default window icon does not come from an executable resource.

#include <array>
#include <cstdint>
#include <span>

namespace mirel::assets {

// The sizes drawn, in the order the Windows icon group lists them.
inline constexpr std::array<unsigned, 6> kIconSizes = {32, 16, 24, 48, 64, 256};

// The complete PNG file (8-bit RGBA) of the size x size image; empty for a
// size not in kIconSizes.
std::span<const std::uint8_t> icon_png(unsigned size);

}  // namespace mirel::assets
