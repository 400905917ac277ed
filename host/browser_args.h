#pragma once
// What the Windows browser engine is started with: its argument string, its
// language and the folder of its profile. Engine-independent, so that it is
// built and tested on every platform.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/url.h"
#include "config/window_definition.h"

namespace mirel::host {

struct ProxyServer {
  enum class Kind { http, socks5 };
  Kind kind = Kind::http;
  std::string host;
  std::uint16_t port = 0;
};

// The proxy that a proxy address names: "http" (port 80 unless given) or
// "socks5" (port required). Any other address names none.
std::optional<ProxyServer> proxy_server(const url::Url& address);

// Given additional arguments replace everything else; otherwise the engine's
// own interface features are switched off, autoplay is allowed when asked
// for, and the proxy, if any, is named.
std::string browser_arguments(const std::optional<std::string>& additional, bool autoplay,
                              const std::optional<ProxyServer>& proxy);

// The argument string for a window. Autoplay is allowed: no setting of the
// window definition turns it off.
std::string browser_arguments(const config::WindowDefinition& definition);

// The engine's start-up record. No browser executable folder is given, so
// the loader searches for an installed runtime.
struct EngineStartup {
  std::optional<std::filesystem::path> user_data_folder;
  std::string browser_arguments;
  std::string language;  // locale name of the user's interface language
};

EngineStartup engine_startup(const config::WindowDefinition& definition,
                             std::optional<std::filesystem::path> user_data_folder, std::string language);

}  // namespace mirel::host
