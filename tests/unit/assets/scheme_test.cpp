/*
 * Tests the address helpers of the custom scheme. window_origin derives a window's origin from its
 * start address and the https setting. local_base_url, from_http_form and to_http_form convert
 * between the scheme's own addresses and their http-style form. mime_type picks a content type
 * from the requested path, the matched key and the bytes. address builds a url::Url by hand, so
 * the origin rows need no parsing.
 */
#include "assets/scheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "assets/mime.h"
#include "tables.h"

namespace mirel::assets {
namespace {

// Fills only scheme, host kind, host and port; other fields keep their defaults.
url::Url address(std::string scheme, url::HostType type, std::string host, std::optional<std::uint16_t> port) {
  url::Url u;
  u.scheme = std::move(scheme);
  u.host_type = type;
  u.host = std::move(host);
  u.port = port;
  return u;
}

// http and https keep their scheme, host and any port. Without a host they give null, and so does
// data. Other schemes become a subdomain of localhost, served over https only when the setting is
// on.
TEST(WindowOrigin, FollowsTheStartAddress) {
  using H = url::HostType;
  struct Row {
    url::Url start;
    bool https_setting;
    std::string_view origin;
  } rows[] = {
      {address("data", H::none, "", {}), false, "null"},
      {address("data", H::none, "", {}), true, "null"},
      {address("mirel", H::opaque, "localhost", {}), false, "http://mirel.localhost"},
      {address("mirel", H::opaque, "localhost", {}), true, "https://mirel.localhost"},
      {address("file", H::empty, "", {}), false, "http://file.localhost"},
      {address("about", H::none, "", {}), false, "http://about.localhost"},
      {address("https", H::domain, "auth.velqoran.de", {}), false, "https://auth.velqoran.de"},
      {address("https", H::domain, "auth.velqoran.de", {}), true, "https://auth.velqoran.de"},
      {address("http", H::domain, "example.com", {}), false, "http://example.com"},
      {address("http", H::ipv4, "127.0.0.1", 8080), false, "http://127.0.0.1:8080"},
      {address("https", H::ipv6, "[::1]", 8443), false, "https://[::1]:8443"},
      {address("http", H::none, "", {}), false, "null"},
      {address("https", H::none, "", 443), true, "null"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(window_origin(r.start, r.https_setting), r.origin) << r.start.scheme << " " << r.start.host;

  // The main window's start address, the service address.
  auto service = url::parse("https://auth.velqoran.de/");
  ASSERT_TRUE(service);
  EXPECT_EQ(window_origin(*service, false), "https://auth.velqoran.de");
}

TEST(SchemeAddresses, MoveBetweenTheHttpFormAndTheSchemesOwn) {
  EXPECT_EQ(local_base_url(false), "http://mirel.localhost");
  EXPECT_EQ(local_base_url(true), "https://mirel.localhost");

  struct Row {
    std::string_view in;
    bool https;
    std::string_view out;
  } from_http[] = {
      {"http://mirel.localhost/index.html", false, "mirel://localhost/index.html"},
      {"http://mirel.localhost", false, "mirel://localhost"},
      {"https://mirel.localhost/a", true, "mirel://localhost/a"},
      {"https://mirel.localhost/a", false, "https://mirel.localhost/a"},
      {"http://mirel.localhost/a", true, "http://mirel.localhost/a"},
      {"http://mirel.localhost/?r=http://mirel.localhost/b", false, "mirel://localhost/?r=mirel://localhost/b"},
      {"http://mirel.example/x", false, "mirel://example/x"},
      {"http://mirelx.localhost/", false, "http://mirelx.localhost/"},
      {"https://auth.velqoran.de/", false, "https://auth.velqoran.de/"},
  };
  // Only the expected http or https form with the exact first label is rewritten, including the
  // occurrence inside the query; other hosts keep their remaining labels, and a longer label or
  // the other scheme passes through unchanged.
  for (const auto& r : from_http) EXPECT_EQ(from_http_form(r.in, r.https), r.out) << r.in;

  Row to_http[] = {
      {"mirel://localhost/index.html", false, "http://mirel.localhost/index.html"},
      {"mirel://localhost", true, "https://mirel.localhost"},
      {"https://auth.velqoran.de/", false, "https://auth.velqoran.de/"},
      {"xmirel://localhost/", false, "xmirel://localhost/"},
  };
  // Only addresses starting with the scheme's own prefix change; a scheme that merely ends with
  // the name is left alone.
  for (const auto& r : to_http) EXPECT_EQ(to_http_form(r.in, r.https), r.out) << r.in;
}

// Sniffing skips leading space, tab, CR, LF and FF, but not vertical tab, then matches a tag from
// the list case-insensitively. The tag, or the comment opener, must be followed by a space or >;
// XML and empty input are not sniffed.
TEST(MimeType, SniffsOnlyTheHtmlSignatures) {
  struct Row {
    std::string_view path;
    std::string_view key;
    std::string_view bytes;
    std::string_view type;
  } rows[] = {
      {"x", "/x", "<!doctype html>", "text/html"},
      {"x", "/x", "<!DOCTYPE HTML >", "text/html"},
      {"x", "/x", " \t\r\n\f<html>", "text/html"},
      {"x", "/x", "<HeAd>", "text/html"},
      {"x", "/x", "<script>", "text/html"},
      {"x", "/x", "<iframe ", "text/html"},
      {"x", "/x", "<h1>", "text/html"},
      {"x", "/x", "<div>", "text/html"},
      {"x", "/x", "<font>", "text/html"},
      {"x", "/x", "<table>", "text/html"},
      {"x", "/x", "<a href=x>", "text/html"},
      {"x", "/x", "<style>", "text/html"},
      {"x", "/x", "<title>", "text/html"},
      {"x", "/x", "<b>", "text/html"},
      {"x", "/x", "<body>", "text/html"},
      {"x", "/x", "<br>", "text/html"},
      {"x", "/x", "<p>", "text/html"},
      {"x", "/x", "<!-- c -->", "text/html"},
      // The terminating byte must exist and be a space or ">".
      {"x", "/x", "<html", "application/octet-stream"},
      {"x", "/x", "<html/>", "application/octet-stream"},
      {"x", "/x", "<htm>", "application/octet-stream"},
      {"x", "/x", "<!doctype html5>", "application/octet-stream"},
      {"x", "/x", "<!---->", "application/octet-stream"},
      {"x", "/x", "\v<p>", "application/octet-stream"},
      {"x", "/x", "<?xml version=\"1.0\"?><svg/>", "application/octet-stream"},
      {"x", "/x", "", "application/octet-stream"},
      // Anything else goes by the extension of the key that matched.
      {"s.css", "/s.css", "body{}", "text/css"},
      {"a/b.JS", "/a/b.JS", "let a;", "text/javascript"},
      {"p.html", "/p.html", "plain text", "text/html"},
      {"d.json", "/d.json", "{}", "application/json"},
      {"i.png", "/i.png", "\x89PNG", "image/png"},
      {"v.1/x", "/v.1/x", "data", "application/octet-stream"},
      // ".svg" on the requested path wins over the bytes, case-sensitively.
      {"i.svg", "/index.html", "<!doctype html>", "image/svg+xml"},
      {"i.SVG", "/i.SVG", "<svg/>", "application/octet-stream"},
      {"i.SVG", "/index.html", "<html>", "text/html"},
  };
  // Rows show that a lowercase .svg on the path decides first. Otherwise the key's extension
  // matches case-insensitively and only in the last segment, and anything unrecognised becomes
  // application/octet-stream.
  for (const auto& r : rows)
    EXPECT_EQ(mime_type(r.path, r.key, testing::bytes(r.bytes)), r.type) << r.path << " " << r.bytes;
}

}  // namespace
}  // namespace mirel::assets
