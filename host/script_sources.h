#pragma once
// The page bridge's script files (host/scripts/*.js), embedded at build time
// as they are in the source tree, placeholders included. Only the renderer in
// bridge_scripts.h reads them.

#include <string_view>

namespace mirel::host::script_sources {

extern const std::string_view ipc_linux;
extern const std::string_view ipc_windows;
extern const std::string_view init;
extern const std::string_view core;
extern const std::string_view metadata;
extern const std::string_view path;
extern const std::string_view event;
extern const std::string_view drag_region;

}  // namespace mirel::host::script_sources
