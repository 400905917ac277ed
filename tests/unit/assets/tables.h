#pragma once
// The tables the test build embeds, and the shipped fallback page as text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"

namespace mirel::assets {
AssetTable dist_asset_table();     // assets/dist
AssetTable fixture_asset_table();  // tests/unit/assets/frontend
AssetTable many_asset_table();     // d<i>/f<i>.txt holding "content <i>", i < 150
}  // namespace mirel::assets

namespace mirel::assets::testing {

inline constexpr std::string_view kFallbackPage =
    "<!doctype html>\n"
    "<html><head><meta charset=\"utf-8\"><title>Mirel Auth</title></head>\n"
    "<body>Loading Mirel Auth...</body></html>\n";

inline std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
inline std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

}  // namespace mirel::assets::testing
