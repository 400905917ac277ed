#pragma once
// URL parsing and serialisation after the WHATWG URL Standard.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace mirel::url {

enum class HostType { none, domain, ipv4, ipv6, opaque, empty };

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  HostType host_type = HostType::none;  // none: the URL has no host
  std::string host;                     // serialised host; "[...]" for IPv6
  std::optional<std::uint16_t> port;    // absent when not given or the scheme's default
  bool opaque_path = false;
  std::vector<std::string> path;  // segments; one element for an opaque path
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  bool has_host() const { return host_type != HostType::none; }
  // The host when it is a domain; IP addresses and opaque hosts have none.
  std::optional<std::string_view> domain() const;

  std::string href() const;
  // The parts as the standard's URL API shows them.
  std::string protocol() const;  // "https:"
  std::string host_port() const; // API "host": hostname and ":port"
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;
  // Serialised origin: scheme "://" host [":" port], or "null" when opaque.
  std::string origin() const;
};

struct ParseError {
  std::string description;
};

Result<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

}  // namespace mirel::url
