#pragma once
// The content type of a served asset.

#include <cstdint>
#include <span>
#include <string_view>

namespace mirel::assets {

// True when `bytes`, after leading tab, line feed, form feed, carriage return
// and space, begin with one of the HTML tag signatures ("<!DOCTYPE HTML",
// "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
// "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"), ignoring ASCII
// case, followed by a space or ">".
bool looks_like_html(std::span<const std::uint8_t> bytes);

// "image/svg+xml" when the requested path ends in ".svg" (case-sensitive),
// whatever the bytes; otherwise "text/html" when the bytes look like HTML;
// otherwise the type that the extension of `key` names among the common web
// types, or "application/octet-stream".
std::string_view mime_type(std::string_view requested_path, std::string_view key,
                           std::span<const std::uint8_t> bytes);

}  // namespace mirel::assets
