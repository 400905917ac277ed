#pragma once
// URL parsing and serialisation after the WHATWG URL Standard.

#include <array>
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
  // The standard's name for the validation error that ended the parse
  // ("host-missing", "port-out-of-range", ...), a colon and a short explanation.
  std::string description;
};

// Never throws: every input, however hostile, gives a URL or an error. The
// input is UTF-8; invalid sequences are read as U+FFFD.
Result<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

// http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);
// 80, 443, 80, 443, 21 for the special schemes that have one.
std::optional<std::uint16_t> default_port(std::string_view scheme);

struct Host {
  HostType type = HostType::none;
  std::string text;  // serialised, as in Url::host
};
// The host parser on its own: `is_opaque` for hosts of non-special URLs.
// `input` is the raw (still percent-encoded) host text of a URL.
Result<Host, ParseError> parse_host(std::string_view input, bool is_opaque = false);

// Domain to ASCII with the parameters URLs use (not strict): UTS 46
// non-transitional processing with CheckBidi and CheckJoiners, without the
// hyphen, STD3 and DNS-length rules; then forbidden domain code points are
// refused. `domain` is UTF-8 text (already percent-decoded).
Result<std::string, ParseError> domain_to_ascii(std::string_view domain);

std::string serialize_ipv4(std::uint32_t address);
// Compressed form without brackets, e.g. "2001:db8::1".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);

}  // namespace mirel::url
