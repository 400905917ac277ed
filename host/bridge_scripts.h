#pragma once
// The page bridge's document-creation scripts, filled in for one webview.

#include <string>
#include <vector>

#include "host/bridge_protocol.h"

namespace mirel::host {

struct BridgeScriptOptions {
  std::string invoke_key;
  TargetOs os = kHostOs;
  std::string pattern = "brownfield";
  bool use_https_scheme = false;  // Windows: serve custom schemes as https
  bool freeze_prototype = false;  // freeze Object.prototype before anything else runs
  std::string window_label = "main";
  std::string webview_label = "main";
};

// The scripts in the order in which they must be added to the engine:
// window.ipc, the marker and internals object, the main bridge script, the
// metadata, then the path, event and drag-region scripts.
std::vector<std::string> render_bridge_scripts(const BridgeScriptOptions& options);

}  // namespace mirel::host
