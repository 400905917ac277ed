#pragma once
// What travels in either direction over the bridge: a JSON value, or raw
// bytes when the page sent (or is to receive) a binary body.

#include <cstdint>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirel::acl {

using Bytes = std::vector<std::uint8_t>;
using Body = std::variant<nlohmann::json, Bytes>;

}  // namespace mirel::acl
