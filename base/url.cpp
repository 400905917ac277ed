// Stand-in until the full parser lands: absolute "scheme://host[:port]/path"
// only. Replaced wholesale by the standard-conformant parser.
#include "base/url.h"

#include <algorithm>
#include <cctype>

namespace mirel::url {

bool Url::is_special() const {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}
std::optional<std::string_view> Url::domain() const {
  if (host_type != HostType::domain) return std::nullopt;
  return std::string_view(host);
}
std::string Url::protocol() const { return scheme + ":"; }
std::string Url::hostname() const { return host; }
std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }
std::string Url::host_port() const { return port ? host + ":" + port_text() : host; }
std::string Url::pathname() const {
  if (opaque_path) return path.empty() ? std::string() : path[0];
  std::string s;
  for (auto& seg : path) s += "/" + seg;
  return s;
}
std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }
std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }
std::string Url::href() const {
  std::string s = protocol();
  if (has_host()) s += "//" + host_port();
  s += pathname();
  if (query) s += "?" + *query;
  if (fragment) s += "#" + *fragment;
  return s;
}
std::string Url::origin() const {
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp")
    return scheme + "://" + host_port();
  return "null";
}

Result<Url, ParseError> parse(std::string_view in, const Url*) {
  auto colon = in.find("://");
  if (colon == std::string_view::npos || colon == 0) return Err(ParseError{"relative URL without a base"});
  Url u;
  u.scheme = std::string(in.substr(0, colon));
  std::transform(u.scheme.begin(), u.scheme.end(), u.scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  auto rest = in.substr(colon + 3);
  auto slash = rest.find('/');
  auto authority = rest.substr(0, slash);
  if (authority.empty()) return Err(ParseError{"empty host"});
  u.host_type = HostType::domain;
  u.host = std::string(authority);
  std::string path(slash == std::string_view::npos ? "/" : rest.substr(slash));
  std::size_t i = 1;
  while (i <= path.size()) {
    auto next = path.find('/', i);
    if (next == std::string::npos) next = path.size();
    u.path.push_back(path.substr(i, next - i));
    i = next + 1;
  }
  return u;
}

}  // namespace mirel::url
