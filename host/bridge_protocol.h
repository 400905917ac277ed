#pragma once
// Names that the page scripts and the host side of the bridge share, and the
// rules for reading the bridge's header values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace mirel::host {

inline constexpr std::string_view kCallbackHeader = "Mirel-Callback";
inline constexpr std::string_view kErrorHeader = "Mirel-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Mirel-Invoke-Key";
inline constexpr std::string_view kResponseHeader = "Mirel-Response";
inline constexpr std::string_view kChannelIdHeader = "Mirel-Channel-Id";

// The invoke-key field of a message on the post-message transport.
inline constexpr std::string_view kInvokeKeyField = "__MIREL_INVOKE_KEY__";

inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kChannelPluginName = "__mirel_channel__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__mirel_channel__|fetch";

// The operating system whose conventions the page scripts and scheme
// addresses follow.
enum class TargetOs { gnu_linux, windows };

#ifdef _WIN32
inline constexpr TargetOs kHostOs = TargetOs::windows;
#else
inline constexpr TargetOs kHostOs = TargetOs::gnu_linux;
#endif

std::string_view os_name(TargetOs os);  // "linux", "windows"

// A header value is readable as text when it holds only visible ASCII, spaces
// and tabs; the engine may pass other bytes through.
bool is_text_header_value(std::string_view value);

// An unsigned 32-bit decimal number, digits only.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

// Copying or writing a JSON value recurses once per level of nesting, so a
// page could crash the host with a deep enough value. Deeper values are
// refused when read, with the rest of the parse errors.
inline constexpr std::size_t kMaxJsonDepth = 1000;

// Parses JSON text; on failure, the parser's error text.
Result<nlohmann::json, std::string> parse_json(std::string_view text);

// Compact JSON text. Strings that are not valid UTF-8 have the bad bytes
// replaced by U+FFFD instead of failing: texts from pages and from parse
// errors may carry any bytes.
std::string json_text(const nlohmann::json& value);

}  // namespace mirel::host
