/*
 * Picks a content type for a served asset by trying, in order, a ".svg" request path, a sniff of
 * the leading bytes for an HTML tag, and the lower-cased extension of the key looked up in a fixed
 * table. If none of these applies, it falls back to "application/octet-stream". Byte sniffing only
 * ever yields HTML, so every other type comes from the extension table.
 */
#include "assets/mime.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace mirel::assets {
namespace {

// Every entry is upper case because looks_like_html upper-cases each input byte before comparing,
// so a lower-case entry here would never match.
constexpr std::array<std::string_view, 17> kHtmlSignatures = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",     "<BODY",   "<BR", "<P",   "<!--"};

// Non-HTML bytes are only sniffed for HTML, so the rest goes by extension.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kByExtension = {{
    {".css", "text/css"},
    {".gif", "image/gif"},
    {".htm", "text/html"},
    {".html", "text/html"},
    {".ico", "image/x-icon"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript"},
    {".json", "application/json"},
    {".mjs", "text/javascript"},
    {".png", "image/png"},
    {".txt", "text/plain"},
    {".wasm", "application/wasm"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
}};

// The byte arrives unsigned, so std::toupper never sees a negative value; bytes that are not
// letters come back unchanged.
char upper(std::uint8_t c) { return static_cast<char>(std::toupper(c)); }

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool looks_like_html(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() &&
         (bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\f' || bytes[i] == '\r' || bytes[i] == ' '))
    ++i;
  auto rest = bytes.subspan(i);
  for (std::string_view sig : kHtmlSignatures) {
    if (rest.size() <= sig.size()) continue;  // the terminating byte must exist
    bool match = true;
    for (std::size_t k = 0; k < sig.size() && match; ++k) match = upper(rest[k]) == sig[k];
    // For "  <body>" the two spaces are skipped, "<BODY" matches and '>' follows, so the result is
    // true. For "<bold>", "<B" matches but 'O' follows it, and no other signature fits, so the
    // result is false.
    if (match && (rest[sig.size()] == ' ' || rest[sig.size()] == '>')) return true;
  }
  return false;
}

std::string_view mime_type(std::string_view requested_path, std::string_view key,
                           std::span<const std::uint8_t> bytes) {
  // The bytes are never examined in this case, so an SVG file that begins with an HTML tag still
  // gets the SVG type.
  if (ends_with(requested_path, ".svg")) return "image/svg+xml";
  if (looks_like_html(bytes)) return "text/html";
  auto slash = key.rfind('/');
  auto dot = key.rfind('.');
  // Only a dot after the last slash starts an extension. For "img.v2/logo" the dot comes before
  // the slash, so the default applies. For "a/b.PNG" the extension lowers to ".png" and maps to
  // image/png.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext;
    for (char c : key.substr(dot)) ext.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (auto& [e, type] : kByExtension)
      if (e == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace mirel::assets
