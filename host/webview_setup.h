#pragma once
// Turns a fresh engine into the webview of a window: settings, the page
// bridge's scripts, the local content and bridge schemes, the post-message
// transport, the subscriptions, and the first navigation. The same on every
// platform; the backends only make the engine.

#include <memory>
#include <string>

#include "assets/local_content.h"
#include "config/window_definition.h"
#include "host/call_record.h"
#include "host/engine.h"

namespace mirel::host {

class App;

// The engine switches that a window definition asks for.
EngineSettings engine_settings(const config::WindowDefinition& definition);

// The address the webview opens first, in the form the engine serves it.
std::string start_address(const config::WindowDefinition& definition);

// What a webview's bridge and local content work with.
struct WebviewWiring {
  std::string invoke_key;
  AdmitCall admit;
  std::shared_ptr<const assets::LocalContentServer> local_content;
  bool freeze_prototype = false;
};

// The application's wiring for the webview of `definition`: its local
// content server carries the origin of the webview's start address.
WebviewWiring make_wiring(App& app, const config::WindowDefinition& definition);

// Throws EngineError when the engine refuses a step, except the focus
// subscription, whose refusal is only logged.
void setup_webview(const std::shared_ptr<Engine>& engine, const config::WindowDefinition& definition,
                   const WebviewWiring& wiring);

}  // namespace mirel::host
