#include "acl/url_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace mirel::acl {
namespace {

url::Url parse_url(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) {
    ADD_FAILURE() << "URL does not parse: " << text;
    return url::Url{};
  }
  return std::move(parsed).value();
}

TEST(UrlPattern, MatchesPatternsOfTheSubset) {
  struct Row {
    const char* pattern;
    const char* url;
    bool match;
  };
  const Row rows[] = {
      {"https://*.example.com/*", "https://app.example.com/x", true},
      {"https://*.example.com/*", "https://a.b.example.com/", true},
      {"https://*.example.com/*", "https://example.com/x", false},
      {"https://*.example.com/*", "http://app.example.com/x", false},
      {"https://*.example.com/*", "https://app.example.com.evil.com/", false},
      {"https://*.example.com/*", "https://evil.com/app.example.com/", false},
      {"https://*.example.com/*", "https://app.example.com:8443/", false},
      // Components the pattern does not reach match anything.
      {"https://example.com", "https://example.com/any/path?q#h", true},
      {"https://example.com", "https://user:pw@example.com/", true},
      {"https://example.com/", "https://example.com/?q", true},
      {"https://example.com/", "https://example.com/x", false},
      // A named group is one non-empty path segment, or one host label.
      {"https://example.com/app/:page", "https://example.com/app/home", true},
      {"https://example.com/app/:page", "https://example.com/app/", false},
      {"https://example.com/app/:page", "https://example.com/app/a/b", false},
      {"https://:sub.example.com/", "https://app.example.com/", true},
      {"https://:sub.example.com/", "https://a.b.example.com/", false},
      // Canonical forms: case, default port, percent-encoding, dot segments.
      {"HTTPS://EXAMPLE.com/", "https://example.com/", true},
      {"https://example.com:443/", "https://example.com/", true},
      {"https://example.com:0443/", "https://example.com/", false},
      {"https://example.com:8443/*", "https://example.com:8443/x", true},
      {"https://example.com:8443/*", "https://example.com/x", false},
      {"http://127.0.0.1:*/*", "http://127.0.0.1:3000/x", true},
      {"http://127.0.0.1:*/*", "http://127.0.0.1/", true},
      {"https://example.com/a b", "https://example.com/a%20b", true},
      {"https://example.com/x/../y", "https://example.com/y", true},
      {"https://example.com/x/./y", "https://example.com/x/y", true},
      // ":a" after the host is a named group, not a port.
      {"https://example.com:a/", "https://example.company/", true},
      {"https://example.com/?q=1", "https://example.com/?q=1", true},
      {"https://example.com/?q=1", "https://example.com/?q=2", false},
      {"https://example.com/#top", "https://example.com/#top", true},
      {"https://example.com/#top", "https://example.com/", false},
      // Escaped separators and names inside the authority.
      {"https://example.com/*\\?x", "https://example.com/a?x", true},
      {"https://:user\\:*@example.com/*", "https://joe:secret@example.com/", true},
      {"https://:user\\:*@example.com/*", "https://example.com/", false},
      {"http://[\\:\\:1]:8080/", "http://[::1]:8080/", true},
      // A non-special scheme has an opaque or segment-free pathname.
      {"data\\:text/plain,*", "data:text/plain,hello", true},
      {"mirel://localhost/*", "mirel://localhost/index.html", true},
  };
  for (const Row& r : rows) {
    UrlPattern p(r.pattern);
    ASSERT_TRUE(p.valid()) << r.pattern << ": " << p.error();
    EXPECT_EQ(p.matches(parse_url(r.url)), r.match) << r.pattern << " vs " << r.url;
  }
}

TEST(UrlPattern, RefusesWhatItCannotParseAndThenMatchesNothing) {
  struct Row {
    std::string pattern;
    const char* url;  // would match a naive reading of the pattern
  };
  const Row rows[] = {
      {"https://example.com/(a|b)", "https://example.com/a"},
      {"https://{www.}?example.com/", "https://www.example.com/"},
      {"https://example.com/:id?", "https://example.com/"},
      {"https://example.com/*+", "https://example.com/x"},
      {"https://example.com/**", "https://example.com/x"},
      {"https://example.com/:id/:id", "https://example.com/a/b"},
      {"/relative", "https://example.com/relative"},
      {"example.com/*", "https://example.com/x"},
      {"https://ex\xC3\xA4mple.com/", "https://xn--exmple-cua.com/"},
      {"https://xn--exmple-cua.com/", "https://xn--exmple-cua.com/"},
      {"https://example.com:99999/", "https://example.com/"},
      {"https://example.com:80x/", "https://example.com:80/"},
      {"https://10.1/", "https://10.0.0.1/"},
      {"https://exa mple.com/", "https://example.com/"},
      {"https://example.com:1a/", "https://example.com:1/"},
      {"https://example.com/x\\", "https://example.com/x"},
      {"", "https://example.com/"},
      // A control character before a group is canonicalised like other text.
      {std::string("https://a\0:x.example.com/", 25), "https://a.example.com/"},
  };
  for (const Row& r : rows) {
    UrlPattern p(r.pattern);
    EXPECT_FALSE(p.valid()) << r.pattern;
    EXPECT_FALSE(p.error().empty()) << r.pattern;
    EXPECT_FALSE(p.matches(parse_url(r.url))) << r.pattern;
  }
}

}  // namespace
}  // namespace mirel::acl
