#pragma once
// Placeholder until the embedded-content module lands: the static table of
// Brotli-compressed assets built from the frontend folder.

namespace mirel::assets {

class AssetTable {};

// The table generated at build time from the frontend folder.
AssetTable embedded_asset_table();

}  // namespace mirel::assets
