#include "acl/authority.h"

namespace mirel::acl {
// Yields an empty catalogue: no entry, permission or set.
Catalogue build_catalogue() { return {}; }
}  // namespace mirel::acl
