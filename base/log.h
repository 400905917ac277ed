#pragma once
// Logging facade. The shipped program installs no sink, so records cost one
// branch and go nowhere; tests install a sink to observe them.

#include <functional>
#include <string>
#include <string_view>

namespace mirel::log {

enum class Level { error, warning, debug };

using Sink = std::function<void(Level, std::string_view)>;

// Replaces the sink; an empty function removes it. Not for use while other
// threads log.
void set_sink(Sink sink);
bool enabled();
void write(Level level, std::string_view message);

inline void error(std::string_view m) { write(Level::error, m); }
inline void warning(std::string_view m) { write(Level::warning, m); }
inline void debug(std::string_view m) { write(Level::debug, m); }

}  // namespace mirel::log
