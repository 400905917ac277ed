#pragma once
// Text-keyed map ordered byte-wise; std::less<> also allows lookup by
// string_view without building a key.

#include <functional>
#include <map>
#include <string>

namespace mirel::acl {

template <class V>
using NameMap = std::map<std::string, V, std::less<>>;

}  // namespace mirel::acl
