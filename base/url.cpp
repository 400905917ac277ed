// Serialisation of URL records: href, the API's parts, and the origin.
#include "base/url.h"

namespace mirel::url {

// is_special returns true for exactly these six names. default_port gives a port for five of them
// and none for "file".
bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

std::optional<std::uint16_t> default_port(std::string_view s) {
  if (s == "http" || s == "ws") return 80;
  if (s == "https" || s == "wss") return 443;
  if (s == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

// Only a host of the domain type is returned; any other host type gives nullopt.
std::optional<std::string_view> Url::domain() const {
  if (host_type != HostType::domain) return std::nullopt;
  return std::string_view(host);
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::hostname() const { return has_host() ? host : std::string(); }

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }

std::string Url::host_port() const {
  if (!has_host()) return std::string();
  return port ? host + ":" + std::to_string(*port) : host;
}

std::string Url::pathname() const {
  // An opaque path is kept whole in the first element and returned as is. Otherwise each segment
  // gets a leading '/', so the segments {"a", ""} give "/a/".
  if (opaque_path) return path.empty() ? std::string() : path.front();
  std::string s;
  for (const auto& segment : path) {
    s.push_back('/');
    s += segment;
  }
  return s;
}

// search and hash return nothing for an empty query or fragment, while href tests only for
// presence and so writes a bare '?' or '#'.
std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

std::string Url::href() const {
  std::string s = scheme;
  s.push_back(':');
  if (has_host()) {
    s += "//";
    // Credentials appear only with a host. A password with an empty username writes ":pw@" with
    // nothing before the colon.
    if (!username.empty() || !password.empty()) {
      s += username;
      if (!password.empty()) {
        s.push_back(':');
        s += password;
      }
      s.push_back('@');
    }
    s += host;
    if (port) {
      s.push_back(':');
      s += std::to_string(*port);
    }
  } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
    // Without it "web+demo:/.//not-a-host/" would read back with a host.
    s += "/.";
  }
  s += pathname();
  if (query) {
    s.push_back('?');
    s += *query;
  }
  if (fragment) {
    s.push_back('#');
    s += *fragment;
  }
  return s;
}

std::string Url::origin() const {
  if (scheme == "blob") {
    // A blob URL belongs to the origin of the URL it wraps, when that is a
    // web URL; anything else gives an opaque origin.
    auto inner = parse(pathname());
    // Only inner http and https URLs recurse, so a blob wrapping another blob, or a text that
    // fails to parse, gives "null".
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
    return scheme + "://" + host_port();
  }
  return "null";
}

}  // namespace mirel::url
