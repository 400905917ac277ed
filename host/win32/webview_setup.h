#pragma once
// Steps 6 to 9 of creating a window's webview on the engine interface:
// settings, the page bridge's scripts and transports, the local content
// scheme, the subscriptions, drag and drop, and the first navigation.

#include <memory>
#include <string>

#include "assets/local_content.h"
#include "config/window_definition.h"
#include "host/call_record.h"
#include "host/engine.h"

namespace mirel::host::win32 {

// The engine switches a window definition asks for.
EngineSettings engine_settings(const config::WindowDefinition& definition);

// The local content scheme's handler: requests in the scheme's own form go to
// the server, whose answers come back from its workers.
SchemeHandler local_content_handler(std::shared_ptr<const assets::LocalContentServer> server);

struct WebviewWiring {
  std::string invoke_key;
  AdmitCall admit;
  std::shared_ptr<const assets::LocalContentServer> local_content;
};

// Throws EngineError when the engine refuses a step, except the focus
// subscription, whose refusal is only logged.
void set_up_webview(Engine& engine, const config::WindowDefinition& definition, const WebviewWiring& wiring);

}  // namespace mirel::host::win32
