#pragma once
// URL patterns for remote grant contexts: a subset of the WHATWG URL Pattern
// standard that fails closed.
//
// A pattern is written as one absolute constructor string, such as
//   https://*.example.com/app/*    or    https://example.com:8443/:page
// and is split into its eight components (protocol, username, password,
// hostname, port, pathname, search, hash) exactly as the standard's
// constructor-string parser splits it, including its special cases: "\:"
// and "\?" still act as separators, "?" right after "*" or a ":name" is a
// modifier and not the start of the search, and components the text does not
// reach match anything. The default port of a special scheme means "no port".
//
// Inside a component the supported syntax is
//   fixed text   matched exactly after the standard's canonicalisation
//                (lower-case scheme and host, percent-encoding, dot segments
//                of a hierarchical path); "\" escapes the next character
//   *            any text, the empty text included
//   :name        a non-empty run without the component's delimiter ("/" in
//                a hierarchical pathname, "." in the hostname); names are
//                ASCII and distinct within a component
//
// Outside the subset, and so refused: regular-expression groups "(...)",
// "{...}" groups, the modifiers "?", "+" and "*" after a group, base URLs,
// relative patterns, options (ignoreCase), any non-ASCII character, and fixed
// text whose canonical form would need the full URL parser: hostnames other
// than ASCII letters, digits, "-", "_" and "." (or bracketed IPv6 hex), "xn--"
// labels, numeric hosts that are not canonical dotted-quad IPv4, ports other
// than decimal digits, "\" in a pathname, space in an opaque pathname and "'"
// in the search. Constructs the standard rejects are refused as well.
//
// A refused pattern is kept with its reason and matches nothing, so a grant
// written with an unsupported pattern never admits a call.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.h"

namespace mirel::acl {

class UrlPattern {
 public:
  explicit UrlPattern(std::string_view pattern);

  bool valid() const { return error_.empty(); }
  // Why the pattern was refused; empty when it is valid.
  const std::string& error() const { return error_; }
  const std::string& text() const { return text_; }

  bool matches(const url::Url& url) const;

  struct Piece {
    enum class Kind { fixed, segment, any } kind;
    std::string text;  // fixed text, canonical
  };
  struct Component {
    std::vector<Piece> pieces;
    char delimiter = 0;  // what a segment never contains; 0 for none
  };

 private:
  std::string text_;
  std::string error_;
  std::array<Component, 8> components_;
};

}  // namespace mirel::acl
