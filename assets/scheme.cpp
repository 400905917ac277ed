/*
 * Converts between the local scheme and the http or https address form that a webview engine uses,
 * and computes the origin string its answers carry. Each function takes a flag that selects http
 * or https. from_http_form and to_http_form rewrite in opposite directions, so the two forms only
 * correspond when both are given the same flag.
 */
#include "assets/scheme.h"

namespace mirel::assets {
namespace {
std::string web_scheme(bool https) { return https ? "https://" : "http://"; }
}  // namespace

std::string local_base_url(bool use_https_scheme) {
  return web_scheme(use_https_scheme) + std::string(kSchemeName) + ".localhost";
}

std::string window_origin(const url::Url& start, bool use_https_scheme) {
  // Data addresses are checked first; otherwise the non-web branch below would give them a
  // ".localhost" origin instead of "null".
  if (start.scheme == "data") return "null";
  if (start.scheme != "http" && start.scheme != "https")
    return web_scheme(use_https_scheme) + start.scheme + ".localhost";
  if (!start.has_host()) return "null";
  std::string origin = start.scheme + "://" + start.host;
  if (start.port) origin.append(":").append(std::to_string(*start.port));
  return origin;
}

std::string from_http_form(std::string_view address, bool use_https_scheme) {
  const std::string needle = web_scheme(use_https_scheme) + std::string(kSchemeName) + ".";
  const std::string replacement = std::string(kSchemeName) + "://";
  std::string out;
  out.reserve(address.size());
  std::size_t from = 0;
  for (std::size_t at; (at = address.find(needle, from)) != std::string_view::npos; from = at + needle.size()) {
    out.append(address.substr(from, at - from));
    out.append(replacement);
  }
  out.append(address.substr(from));
  return out;
}

std::string to_http_form(std::string_view address, bool use_https_scheme) {
  const std::string own = std::string(kSchemeName) + "://";
  if (address.substr(0, own.size()) != own) return std::string(address);
  return web_scheme(use_https_scheme) + std::string(kSchemeName) + "." + std::string(address.substr(own.size()));
}

}  // namespace mirel::assets
