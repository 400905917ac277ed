/*
 * Keeps one process-wide sink in a function-local static; write forwards a record only while that
 * sink is non-empty.
 */
#include "base/log.h"

#include <utility>

namespace mirel::log {
namespace {
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

void set_sink(Sink s) { sink() = std::move(s); }
bool enabled() { return static_cast<bool>(sink()); }
void write(Level level, std::string_view message) {
  if (auto& s = sink()) s(level, message);
}

}  // namespace mirel::log
