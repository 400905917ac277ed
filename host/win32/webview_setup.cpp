/*
 * Turns a window definition into engine settings and wires up a new Engine. It adds the bridge
 * scripts, web-message handling, the local-content and IPC schemes, and the default handlers, then
 * makes the first navigation. local_content_handler adapts between the scheme types and the assets
 * request and response types, moving each field across. Navigation comes last, so the first
 * document already has the scripts and schemes.
 */
#include "host/win32/webview_setup.h"

#include <variant>

#include "assets/scheme.h"
#include "base/log.h"
#include "host/bridge_protocol.h"
#include "host/bridge_scripts.h"
#include "host/ipc_scheme.h"
#include "host/post_message.h"

namespace mirel::host::win32 {

EngineSettings engine_settings(const config::WindowDefinition& d) {
  EngineSettings s;
  s.zoom_control = d.zoom_hotkeys_enabled;
  // An unset devtools value means the developer tools are off.
  s.developer_tools = d.devtools.value_or(false);
  s.scripts = !d.javascript_disabled;
  s.user_agent = d.user_agent;
  s.general_autofill = d.general_autofill_enabled;
  return s;
}

SchemeHandler local_content_handler(std::shared_ptr<const assets::LocalContentServer> server) {
  // The closure shares the server. Each call moves the request's fields into an assets::Request,
  // and the responder is copied into the completion so it lives until the server answers.
  return [server = std::move(server)](SchemeRequest request, SchemeResponder responder) {
    server->handle(assets::Request{std::move(request.url), std::move(request.method), std::move(request.headers),
                                   std::move(request.body)},
                   [responder](assets::Response response) {
                     responder.respond(SchemeResponse{response.status, std::move(response.reason),
                                                      std::move(response.headers), std::move(response.body)});
                   });
  };
}

void set_up_webview(Engine& engine, const config::WindowDefinition& d, const WebviewWiring& wiring) {
  // Both are checked before any engine call, so a missing one leaves the engine untouched.
  if (!wiring.admit || !wiring.local_content) throw EngineError("the page bridge has no admission or local content");
  engine.apply_settings(engine_settings(d));

  // The window label and the webview label are both the window's label.
  const WebviewLabels labels{d.label, d.label};
  BridgeScriptOptions options;
  options.invoke_key = wiring.invoke_key;
  options.os = TargetOs::windows;
  options.use_https_scheme = d.use_https_scheme;
  options.window_label = labels.window;
  options.webview_label = labels.webview;
  for (auto& script : render_bridge_scripts(options)) engine.add_document_script(std::move(script));

  // engine is captured by reference, so this handler must not outlive the engine.
  engine.set_web_message_handler([&engine, labels, admit = wiring.admit](std::string text, std::string page_url) {
    handle_post_message(text, page_url, labels, admit, [&engine](std::string script) {
      engine.evaluate_script(std::move(script));
    });
  });
  engine.register_scheme(std::string(assets::kSchemeName), local_content_handler(wiring.local_content));
  // The label provider always returns the same captured labels.
  engine.register_scheme(std::string(kIpcScheme),
                         make_ipc_scheme_handler([labels] { return std::optional<WebviewLabels>(labels); },
                                                 wiring.admit));

  // The main window brings no handler of its own: new windows open nothing,
  // downloads go to the proposed path, and every navigation happens.
  engine.set_new_window_handler(nullptr);
  engine.set_download_handler(nullptr);
  // A false result only loses focus notices, so it is logged and setup goes on.
  if (!engine.set_focus_handler([](bool) {}))
    log::warning("failed to subscribe to the webview's focus changes, window focus notices will not be sent");

  if (d.drag_drop_enabled) engine.set_external_drop_enabled(false);

  std::string start;
  // An external address is used as it is. An app path is appended to the local base with forward
  // slashes, so "sub\page.html" becomes base + "/sub/page.html".
  if (const auto* external = std::get_if<config::WebviewUrl::External>(&d.url.value)) {
    start = external->url.href();
  } else {
    const auto& app = std::get<config::WebviewUrl::App>(d.url.value);
    start = assets::local_base_url(d.use_https_scheme) + "/" + app.path.generic_string();
  }
  engine.navigate(start);
}

}  // namespace mirel::host::win32
