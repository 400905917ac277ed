/*
 * Tests browser_arguments, which builds the browser command line from a window definition or from
 * its parts, proxy_server, which turns a proxy URL into a ProxyServer, and engine_startup, which
 * gathers the arguments, language and profile folder.
 */
#include "host/browser_args.h"

#include <gtest/gtest.h>

#include "config/window_definition.h"

namespace mirel::host {
namespace {

// The default feature flags, which start every string that is not replaced by additional
// arguments.
constexpr const char* kFeatures = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// Built by hand, so that these tests do not depend on the URL parser.
url::Url address(const char* scheme, const char* host, std::optional<std::uint16_t> port) {
  // Only scheme, domain host and port are set, and the other fields keep their defaults.
  url::Url u;
  u.scheme = scheme;
  u.host_type = url::HostType::domain;
  u.host = host;
  u.port = port;
  return u;
}

TEST(BrowserArguments, TheMainWindowGetsFeaturesAndAutoplay) {
  auto main = config::make_main_window("https://auth.velqoran.de/");
  EXPECT_EQ(browser_arguments(main), std::string(kFeatures) + " --autoplay-policy=no-user-gesture-required");
}

TEST(BrowserArguments, Table) {
  ProxyServer http{ProxyServer::Kind::http, "proxy.example", 3128};
  ProxyServer socks{ProxyServer::Kind::socks5, "127.0.0.1", 1080};
  struct Case {
    const char* name;
    std::optional<std::string> additional;
    bool autoplay;
    std::optional<ProxyServer> proxy;
    std::string expected;
  } cases[] = {
      {"additional arguments alone", "--lang=de --foo", true, http, "--lang=de --foo"},
      {"empty additional arguments still replace", "", true, std::nullopt, ""},
      {"no autoplay", std::nullopt, false, std::nullopt, kFeatures},
      {"http proxy", std::nullopt, true, http,
       std::string(kFeatures) + " --autoplay-policy=no-user-gesture-required --proxy-server=http://proxy.example:3128"},
      {"socks5 proxy without autoplay", std::nullopt, false, socks,
       std::string(kFeatures) + " --proxy-server=socks5://127.0.0.1:1080"},
  };
  for (const auto& c : cases) EXPECT_EQ(browser_arguments(c.additional, c.autoplay, c.proxy), c.expected) << c.name;
}

TEST(BrowserArguments, ProxyAddresses) {
  struct Case {
    url::Url address;
    bool some;
    ProxyServer::Kind kind;
    const char* host;
    std::uint16_t port;
  } cases[] = {
      {address("http", "proxy.example", 3128), true, ProxyServer::Kind::http, "proxy.example", 3128},
      {address("http", "proxy.example", std::nullopt), true, ProxyServer::Kind::http, "proxy.example", 80},
      {address("socks5", "10.0.0.1", 1080), true, ProxyServer::Kind::socks5, "10.0.0.1", 1080},
      {address("socks5", "10.0.0.1", std::nullopt), false, {}, "", 0},
      {address("https", "proxy.example", std::nullopt), false, {}, "", 0},
      {address("ftp", "proxy.example", 21), false, {}, "", 0},
      {address("http", "", 8080), false, {}, "", 0},
  };
  for (const auto& c : cases) {
    auto proxy = proxy_server(c.address);
    ASSERT_EQ(proxy.has_value(), c.some) << c.address.href();
    if (!proxy) continue;
    EXPECT_EQ(proxy->kind, c.kind) << c.address.href();
    EXPECT_EQ(proxy->host, c.host) << c.address.href();
    EXPECT_EQ(proxy->port, c.port) << c.address.href();
  }
}

TEST(BrowserArguments, DefinitionsProxyAndOwnArgumentsReachTheString) {
  auto def = config::make_main_window("https://auth.velqoran.de/");
  def.proxy_url = address("http", "127.0.0.1", 8080);
  // The definition's proxy URL reaches the string through proxy_server.
  EXPECT_EQ(browser_arguments(def), std::string(kFeatures) +
                                        " --autoplay-policy=no-user-gesture-required --proxy-server=http://127.0.0.1:8080");
  def.additional_browser_args = "--mute-audio";
  auto startup = engine_startup(def, std::filesystem::path("profile"), "en-US");
  // Once additional arguments are set, they alone become the startup arguments.
  EXPECT_EQ(startup.browser_arguments, "--mute-audio");
  EXPECT_EQ(startup.language, "en-US");
  EXPECT_EQ(startup.user_data_folder, std::filesystem::path("profile"));
}

}  // namespace
}  // namespace mirel::host
