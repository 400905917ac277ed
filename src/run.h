#pragma once
// The run sequence, from the builder's defaults to the end of the event loop.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string_view>

#include "assets/asset_table.h"
#include "config/context.h"
#include "host/host.h"

namespace mirel {

// What the run sequence takes from the executable and its platform. The
// shipped program passes the real ones; tests pass stand-ins.
struct Platform {
  std::string_view service_address;
  std::string_view version_text = config::kVersion;
  std::function<assets::AssetTable()> asset_table;
  config::IconLoader load_icon;
  std::function<std::unique_ptr<host::Host>()> make_host;
  std::size_t builder_stack_bytes = 8 * 1024 * 1024;
};

// Returns the process exit code: the event loop's, or 101 after a fatal
// failure, whose message goes to `err`.
int run(const Platform& platform, std::ostream& err);

}  // namespace mirel
