#include "assets/asset_table.h"

namespace mirel::assets {
AssetTable embedded_asset_table() { return {}; }
}  // namespace mirel::assets
