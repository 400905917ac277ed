// The URL forms that origin classification and the service address depend on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/url.h"

namespace {

using mirel::url::HostType;
using mirel::url::parse;

struct OriginCase {
  const char* input;
  const char* origin;
  std::optional<std::string> domain;  // nullopt: the URL has no domain name
  HostType host_type;
};

TEST(UrlOrigin, Forms) {
  const OriginCase cases[] = {
      {"https://auth.velqoran.de/", "https://auth.velqoran.de", "auth.velqoran.de", HostType::domain},
      // Upper case scheme and host are lowered; the default port is dropped.
      {"HTTPS://Auth.VELQORAN.de:443/Path", "https://auth.velqoran.de", "auth.velqoran.de", HostType::domain},
      {"https://auth.velqoran.de:8443/", "https://auth.velqoran.de:8443", "auth.velqoran.de", HostType::domain},
      {"http://x:80/", "http://x", "x", HostType::domain},
      {"https://x:80/", "https://x:80", "x", HostType::domain},
      {"ws://x:80/", "ws://x", "x", HostType::domain},
      {"wss://x:443/", "wss://x", "x", HostType::domain},
      // Userinfo is not part of the origin, and cannot pose as the host.
      {"https://user:secret@auth.velqoran.de/", "https://auth.velqoran.de", "auth.velqoran.de", HostType::domain},
      {"https://auth.velqoran.de@evil.example/", "https://evil.example", "evil.example", HostType::domain},
      {"https://evil.example\\@auth.velqoran.de/", "https://evil.example", "evil.example", HostType::domain},
      // Local content names: a registered name, the bare suffix, trailing dots.
      {"http://mirel.localhost/index.html", "http://mirel.localhost", "mirel.localhost", HostType::domain},
      {"https://MIREL.localhost/", "https://mirel.localhost", "mirel.localhost", HostType::domain},
      {"http://a.localhost/", "http://a.localhost", "a.localhost", HostType::domain},
      {"http://.localhost/", "http://.localhost", ".localhost", HostType::domain},
      {"http://mirel.localhost./", "http://mirel.localhost.", "mirel.localhost.", HostType::domain},
      // A percent-encoded dot is a dot once the host is decoded.
      {"http://mirel%2Elocalhost/", "http://mirel.localhost", "mirel.localhost", HostType::domain},
      {"http://evil.example%2Emirel.localhost/", "http://evil.example.mirel.localhost",
       "evil.example.mirel.localhost", HostType::domain},
      // IP hosts have no domain name, in whatever form they are written.
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080", std::nullopt, HostType::ipv4},
      {"http://0x7F.1/", "http://127.0.0.1", std::nullopt, HostType::ipv4},
      {"http://2130706433/", "http://127.0.0.1", std::nullopt, HostType::ipv4},
      {"http://[::1]/", "http://[::1]", std::nullopt, HostType::ipv6},
      {"http://[0:0:0:0:0:FFFF:127.0.0.1]:80/", "http://[::ffff:7f00:1]", std::nullopt, HostType::ipv6},
      // Non-ASCII hosts meet as their ASCII form.
      {"https://B\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example", "xn--bcher-kva.example", HostType::domain},
      // Hosts of non-special schemes are opaque: no domain and an opaque origin.
      {"mirel://localhost/index.html", "null", std::nullopt, HostType::opaque},
      {"ipc://localhost/cmd", "null", std::nullopt, HostType::opaque},
      {"file:///C:/x", "null", std::nullopt, HostType::empty},
      {"data:text/html,hi", "null", std::nullopt, HostType::none},
      {"about:blank", "null", std::nullopt, HostType::none},
      // A blob URL has the origin of the web URL inside it.
      {"blob:https://auth.velqoran.de/1234", "https://auth.velqoran.de", std::nullopt, HostType::none},
      {"blob:mirel://localhost/1234", "null", std::nullopt, HostType::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto u = parse(c.input);
    ASSERT_TRUE(u.ok()) << u.error().description;
    EXPECT_EQ(u->origin(), c.origin);
    EXPECT_EQ(u->host_type, c.host_type);
    const auto domain = u->domain();
    EXPECT_EQ(domain.has_value(), c.domain.has_value());
    if (domain && c.domain) {
      EXPECT_EQ(*domain, *c.domain);
    }
  }
}

// Failures name the validation error that ended the parse.
TEST(UrlParse, FailuresSayWhy) {
  const struct {
    const char* input;
    const char* error;
  } cases[] = {
      {"auth.velqoran.de/", "missing-scheme-non-relative-URL"},
      {"https://", "host-missing"},
      {"https://user@/", "host-missing"},
      {"https://:443/", "host-missing"},
      {"https://x:65536/", "port-out-of-range"},
      {"https://x:99999999999999999999/", "port-out-of-range"},
      {"https://x:8o/", "port-invalid"},
      {"https://[::1/", "IPv6-unclosed"},
      {"https://[1:2:3:4:5:6:7:8:9]/", "IPv6-too-many-pieces"},
      {"https://[1::2::3]/", "IPv6-multiple-compression"},
      {"https://[1:2]/", "IPv6-too-few-pieces"},
      {"https://[::1.2.3.256]/", "IPv4-in-IPv6-out-of-range-part"},
      {"https://1.2.3.256/", "IPv4-out-of-range-part"},
      {"https://1.2.3.4.5/", "IPv4-too-many-parts"},
      {"https://0x1g.1/", "IPv4-non-numeric-part"},
      {"https://a b/", "domain-invalid-code-point"},
      {"https://a%00b/", "domain-invalid-code-point"},
      {"https://\xEF\xBF\xBD.example/", "domain-to-ASCII"},
      {"https://\xFF.example/", "domain-to-ASCII"},  // invalid UTF-8 reads as U+FFFD
      {"sc://a<b/", "host-invalid-code-point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto u = parse(c.input);
    ASSERT_FALSE(u.ok()) << "parsed as " << u->href();
    EXPECT_EQ(u.error().description.substr(0, u.error().description.find(':')), c.error)
        << u.error().description;
  }
}

// Relative references against the service address, as pages and the bridge
// resolve them.
TEST(UrlParse, RelativeToServiceAddress) {
  auto base = parse("https://auth.velqoran.de/login/start?x=1#top");
  ASSERT_TRUE(base.ok());
  const struct {
    const char* input;
    const char* href;
  } cases[] = {
      {"", "https://auth.velqoran.de/login/start?x=1"},
      {"#f", "https://auth.velqoran.de/login/start?x=1#f"},
      {"?q=a b", "https://auth.velqoran.de/login/start?q=a%20b"},
      {"next", "https://auth.velqoran.de/login/next"},
      {"../../../../a/./b/%2e%2E/c", "https://auth.velqoran.de/a/c"},
      {"//other.example", "https://other.example/"},
      {"\\\\other.example\\p", "https://other.example/p"},
      {"http:next", "http://next/"},  // another scheme: "next" is the host
      {"https:next", "https://auth.velqoran.de/login/next"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto u = parse(c.input, &*base);
    ASSERT_TRUE(u.ok()) << u.error().description;
    EXPECT_EQ(u->href(), c.href);
  }
}

TEST(UrlParse, HostileInputsEndCleanly) {
  // Long and deeply repetitive inputs must neither crash nor take quadratic time
  // in a way that a test could notice; a wrong answer shows as a failure.
  const std::string many_dots(100000, '.');
  const std::string many_colons = "http://[" + std::string(100000, ':') + "]/";
  const std::string long_port = "http://x:" + std::string(100000, '0') + "80/";
  const std::string many_ats = "http://" + std::string(10000, '@') + "x/";
  const std::string deep = "http://x/" + [] {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "a/../";
    return s;
  }();
  EXPECT_TRUE(parse("http://x/" + many_dots).ok());
  EXPECT_FALSE(parse(many_colons).ok());
  auto port = parse(long_port);
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(port->port_text(), "");  // leading zeros: 80 is the default
  auto ats = parse(many_ats);
  ASSERT_TRUE(ats.ok());
  EXPECT_EQ(ats->hostname(), "x");
  auto d = parse(deep);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->pathname(), "/");
  EXPECT_FALSE(parse(std::string("\0\0\0", 3)).ok());
  auto nul = parse(std::string("http://x/\0?\0#\0!", 16));
  ASSERT_TRUE(nul.ok());
  EXPECT_EQ(nul->href(), "http://x/%00?%00#%00!");
}

TEST(UrlHost, SerialisesAddresses) {
  EXPECT_EQ(mirel::url::serialize_ipv4(0x7F000001u), "127.0.0.1");
  EXPECT_EQ(mirel::url::serialize_ipv6({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1");
  EXPECT_EQ(mirel::url::serialize_ipv6({0, 0, 0, 0, 0, 0, 0, 0}), "::");
  EXPECT_EQ(mirel::url::serialize_ipv6({1, 0, 2, 0, 0, 3, 0, 0}), "1:0:2::3:0:0");
  EXPECT_EQ(mirel::url::serialize_ipv6({1, 2, 3, 4, 5, 6, 7, 0}), "1:2:3:4:5:6:7:0");
}

}  // namespace
