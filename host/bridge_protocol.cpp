/*
 * Reads the bridge's wire data: a text check for header values, strict decimal parsing, compact
 * JSON output, and JSON parsing guarded by a nesting-depth prescan.
 */
#include "host/bridge_protocol.h"

#include <charconv>

namespace mirel::host {

std::string_view os_name(TargetOs os) { return os == TargetOs::windows ? "windows" : "linux"; }

bool is_text_header_value(std::string_view value) {
  for (unsigned char c : value) {
    // Tab is the only control byte allowed. DEL and every byte of 0x80 or above, such as UTF-8
    // sequences, make the value non-text.
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  // Leading zeros pass ("007" gives 7). "4294967296" overflows, sets result_out_of_range and
  // yields nothing.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<nlohmann::json, std::string> parse_json(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  // Brackets are counted only outside strings, and escapes are tracked so that \" does not end a
  // string. For example, [[1]] reaches depth 2, while "[[" counts nothing. A stray closer at depth
  // 0 is ignored; the parser reports it afterwards.
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The 1001st unclosed bracket fails before the recursive parser ever sees the text.
      if (++depth > kMaxJsonDepth) {
        return Err{"JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels is not accepted"};
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return Err{std::string(e.what())};
  }
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirel::host
