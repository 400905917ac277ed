#include "acl/origin.h"

#include <algorithm>
#include <stdexcept>

namespace mirel::acl {
namespace {

url::Url must_parse(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) throw std::invalid_argument("local base URL does not parse: " + text);
  return std::move(parsed).value();
}

bool same_host(const url::Url& a, const url::Url& b) {
  return a.host_type == b.host_type && a.host == b.host;
}

}  // namespace

OriginRules make_origin_rules(std::string_view scheme, LocalBaseForm form, std::vector<std::string> custom_schemes) {
  OriginRules rules;
  std::string name(scheme);
  if (form == LocalBaseForm::native_scheme) {
    rules.base_http = must_parse(name + "://localhost");
    rules.base_https = rules.base_http;
  } else {
    rules.base_http = must_parse("http://" + name + ".localhost");
    rules.base_https = must_parse("https://" + name + ".localhost");
  }
  rules.custom_schemes = std::move(custom_schemes);
  return rules;
}

Origin classify_origin(const url::Url& page, const OriginRules& rules) {
  const url::Url& base = page.scheme == "https" ? rules.base_https : rules.base_http;

  // Same scheme and domain name. IP addresses, opaque hosts and host-less
  // URLs have no domain name and never match here.
  auto page_domain = page.domain();
  auto base_domain = base.domain();
  if (page.scheme == base.scheme && page_domain && base_domain && *page_domain == *base_domain) return LocalOrigin{};

  // A relative reference from the frontend base exists: same scheme, host
  // and port.
  const url::Url& frontend = rules.frontend ? *rules.frontend : base;
  if (page.scheme == frontend.scheme && same_host(page, frontend) && page.port == frontend.port) return LocalOrigin{};

  // "<custom scheme>.localhost" under the base URL's scheme.
  constexpr std::string_view kSuffix = ".localhost";
  if (page.scheme == base.scheme && page_domain && page_domain->ends_with(kSuffix)) {
    std::string_view label = page_domain->substr(0, page_domain->size() - kSuffix.size());
    if (std::find(rules.custom_schemes.begin(), rules.custom_schemes.end(), label) != rules.custom_schemes.end())
      return LocalOrigin{};
  }
  return RemoteOrigin{page};
}

}  // namespace mirel::acl
