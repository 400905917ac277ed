#pragma once
// The local content scheme: its name, the addresses under which a webview
// reaches it, and the origin its answers carry.

#include <string>
#include <string_view>

#include "base/url.h"

namespace mirel::assets {

inline constexpr std::string_view kSchemeName = "mirel";

// "http://mirel.localhost", or the https form when the window definition asks
// for the https scheme. An engine that cannot serve a custom scheme under its
// own name (the Windows one) reaches it through this address.
std::string local_base_url(bool use_https_scheme);

// The "Access-Control-Allow-Origin" value for every answer to a webview whose
// start address is `start`, computed once when the webview is created:
// "null" for data addresses; "http://<scheme>.localhost" (or https) for any
// other non-web scheme; scheme "://" host [":" port] for http and https with
// a host; "null" for http and https without one.
std::string window_origin(const url::Url& start, bool use_https_scheme);

// A request address as the engine reports it in http form: every
// "http://mirel." (or "https://mirel.") becomes "mirel://", so that
// "http://mirel.localhost/index.html" reads "mirel://localhost/index.html".
std::string from_http_form(std::string_view address, bool use_https_scheme);

// A start address written in the scheme's own form, "mirel://host/path",
// becomes "http://mirel.host/path" (or https) before the first navigation;
// any other address is returned unchanged.
std::string to_http_form(std::string_view address, bool use_https_scheme);

}  // namespace mirel::assets
