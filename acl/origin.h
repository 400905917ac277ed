#pragma once
// Whether a calling page is the program's local content or a remote page.
// A pure function of the page URL and the local base URL forms, so that both
// platforms' forms can be checked on any platform.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/url.h"

namespace mirel::acl {

struct LocalOrigin {};
struct RemoteOrigin {
  url::Url url;  // the calling page
};
using Origin = std::variant<LocalOrigin, RemoteOrigin>;

inline bool is_local(const Origin& origin) { return std::holds_alternative<LocalOrigin>(origin); }

struct OriginRules {
  // The local content scheme's base URL in its "http" form, and in its
  // "https" form (used for https pages). Where the scheme is served natively
  // both are the same "<name>://localhost" URL.
  url::Url base_http;
  url::Url base_https;
  // The configured frontend address when the configuration names a URL;
  // otherwise the local base URL stands in for it.
  std::optional<url::Url> frontend;
  // Custom schemes the program registers; "<name>.localhost" under the local
  // base URL's scheme is local content.
  std::vector<std::string> custom_schemes;
};

// How the local content scheme is reached.
enum class LocalBaseForm {
  native_scheme,    // "<name>://localhost"
  http_localhost,   // "http://<name>.localhost", with its https form
};

// Rules for a local content scheme named `scheme` (must form a valid URL).
OriginRules make_origin_rules(std::string_view scheme, LocalBaseForm form, std::vector<std::string> custom_schemes);

Origin classify_origin(const url::Url& page, const OriginRules& rules);

}  // namespace mirel::acl
