/*
 * Builds the Windows engine's start-up record from a window definition. proxy_server reduces the
 * proxy address to a kind, host and port. browser_arguments assembles the argument string, and
 * engine_startup packs it with the profile folder and language.
 */
#include "host/browser_args.h"

namespace mirel::host {

std::optional<ProxyServer> proxy_server(const url::Url& address) {
  // An address without a host, or with an empty one, names no proxy.
  if (!address.has_host() || address.host.empty()) return std::nullopt;
  if (address.scheme == "http") return ProxyServer{ProxyServer::Kind::http, address.host, address.port.value_or(80)};
  if (address.scheme == "socks5" && address.port)
    return ProxyServer{ProxyServer::Kind::socks5, address.host, *address.port};
  return std::nullopt;
}

std::string browser_arguments(const std::optional<std::string>& additional, bool autoplay,
                              const std::optional<ProxyServer>& proxy) {
  // Given additional arguments are returned as they are, dropping the feature switches, autoplay
  // and proxy.
  if (additional) return *additional;
  std::string args = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
  if (autoplay) args += " --autoplay-policy=no-user-gesture-required";
  if (proxy) {
    args += proxy->kind == ProxyServer::Kind::http ? " --proxy-server=http://" : " --proxy-server=socks5://";
    args += proxy->host + ":" + std::to_string(proxy->port);
  }
  return args;
}

std::string browser_arguments(const config::WindowDefinition& definition) {
  std::optional<ProxyServer> proxy;
  if (definition.proxy_url) proxy = proxy_server(*definition.proxy_url);
  return browser_arguments(definition.additional_browser_args, true, proxy);
}

EngineStartup engine_startup(const config::WindowDefinition& definition,
                             std::optional<std::filesystem::path> user_data_folder, std::string language) {
  return EngineStartup{std::move(user_data_folder), browser_arguments(definition), std::move(language)};
}

}  // namespace mirel::host
