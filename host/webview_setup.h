#pragma once
// Turns a fresh engine into the webview of a window: settings, the page
// bridge's scripts, the local content and bridge schemes, the post-message
// transport, and the first navigation. The same on every platform; the
// backends only make the engine.

#include <memory>
#include <string>

#include "config/window_definition.h"
#include "host/engine.h"

namespace mirel::host {

class App;

// The engine switches that a window definition asks for.
EngineSettings engine_settings(const config::WindowDefinition& definition);

// The address the webview opens first.
std::string start_address(const config::WindowDefinition& definition);

// Throws when the engine refuses a step; the webview is then unusable.
void setup_webview(const std::shared_ptr<Engine>& engine, App& app, const config::WindowDefinition& definition);

}  // namespace mirel::host
