/*
 * Builds a window's webview on a fresh engine. The start address is resolved from the definition,
 * either an external URL or an application path under the local content base. make_wiring gathers
 * the admission, the invoke key and a local content server keyed to that address's origin.
 * setup_webview applies settings, injects the bridge scripts, hooks the post-message transport and
 * both schemes, and navigates last. Handlers hold the engine only weakly, so replies that arrive
 * after it is gone are dropped.
 */
#include "host/webview_setup.h"

#include "assets/local_content.h"
#include "base/log.h"
#include "assets/scheme.h"
#include "host/app.h"
#include "host/bridge_protocol.h"
#include "host/bridge_scripts.h"
#include "host/ipc_scheme.h"
#include "host/post_message.h"

namespace mirel::host {
namespace {

url::Url start_url(const config::WindowDefinition& def) {
  if (auto* external = std::get_if<config::WebviewUrl::External>(&def.url.value)) return external->url;
  // An application path resolves against the local content scheme.
  auto base = url::parse(assets::local_base_url(def.use_https_scheme) + "/");
  auto path = std::get<config::WebviewUrl::App>(def.url.value).path.generic_string();
  auto resolved = url::parse(path, &base.value());
  // An unresolvable application path is thrown to the caller; there is no fallback address.
  if (!resolved) throw std::runtime_error("invalid application path `" + path + "`: " + resolved.error().description);
  return std::move(resolved).value();
}

// The engine serves the scheme under its own name where it can; the start
// address then keeps that form.
std::string engine_form(const url::Url& u, bool use_https_scheme) {
#ifdef _WIN32
  return assets::to_http_form(u.href(), use_https_scheme);
#else
  (void)use_https_scheme;
  auto href = u.href();
  auto http_base = assets::local_base_url(false);
  auto https_base = assets::local_base_url(true);
  // An address under either the http or the https local base is rewritten to the scheme's own name
  // with host localhost, keeping the rest. Any other address is left as it is.
  for (const auto& base : {http_base, https_base})
    if (href.rfind(base, 0) == 0) return std::string(assets::kSchemeName) + "://localhost" + href.substr(base.size());
  return href;
#endif
}

}  // namespace

EngineSettings engine_settings(const config::WindowDefinition& def) {
  EngineSettings s;
  s.zoom_control = def.zoom_hotkeys_enabled;
  s.developer_tools = def.devtools.value_or(false);
  s.scripts = !def.javascript_disabled;
  s.user_agent = def.user_agent;
  s.general_autofill = def.general_autofill_enabled;
  return s;
}

std::string start_address(const config::WindowDefinition& def) {
  return engine_form(start_url(def), def.use_https_scheme);
}

WebviewWiring make_wiring(App& app, const config::WindowDefinition& def) {
  const auto& security = app.context().configuration.app.security;
  Headers extra;
  if (security.headers)
    for (const auto& [name, value] : *security.headers) extra.push_back({name, value});
  WebviewWiring w;
  w.invoke_key = app.invoke_key();
  w.admit = app.admission();
  // One server per webview, with the origin of its start address worked out
  // once.
  w.local_content = std::make_shared<const assets::LocalContentServer>(
      *app.context().assets, assets::window_origin(start_url(def), def.use_https_scheme), std::move(extra));
  w.freeze_prototype = security.freeze_prototype;
  return w;
}

void setup_webview(const std::shared_ptr<Engine>& engine, const config::WindowDefinition& def,
                   const WebviewWiring& wiring) {
  if (!wiring.admit || !wiring.local_content) throw EngineError("the page bridge has no admission or local content");
  engine->apply_settings(engine_settings(def));

  BridgeScriptOptions scripts;
  scripts.invoke_key = wiring.invoke_key;
  scripts.use_https_scheme = def.use_https_scheme;
  scripts.freeze_prototype = wiring.freeze_prototype;
  scripts.window_label = def.label;
  scripts.webview_label = def.label;
  // Scripts are added before the first navigation, so they are in place for the start page.
  for (auto& script : render_bridge_scripts(scripts)) engine->add_document_script(std::move(script));

  const WebviewLabels labels{def.label, def.label};
  // Handlers keep only a weak reference, so the engine that stores them is not kept alive by its
  // own callbacks; once it is gone, reply scripts go nowhere.
  std::weak_ptr<Engine> alive = engine;
  engine->set_web_message_handler([alive, labels, admit = wiring.admit](std::string text, std::string page_url) {
    handle_post_message(text, page_url, labels, admit, [alive](std::string script) {
      if (auto e = alive.lock()) e->evaluate_script(std::move(script));
    });
  });

  engine->register_scheme(std::string(assets::kSchemeName),
                          [server = wiring.local_content](SchemeRequest request, SchemeResponder responder) {
                            // Request and answer are moved field by field between the scheme types
                            // and the asset server's types. The captured shared pointer keeps the
                            // server alive as long as the handler.
                            server->handle(assets::Request{std::move(request.url), std::move(request.method),
                                                           std::move(request.headers), std::move(request.body)},
                                           [responder](assets::Response answer) {
                                             responder.respond(SchemeResponse{answer.status, std::move(answer.reason),
                                                                              std::move(answer.headers),
                                                                              std::move(answer.body)});
                                           });
                          });

  engine->register_scheme(std::string(kIpcScheme), make_ipc_scheme_handler(
                                                       [alive, labels]() -> std::optional<WebviewLabels> {
                                                         // A lost engine makes the ipc scheme answer with its
                                                         // "failed to acquire webview reference" failure.
                                                         if (alive.expired()) return std::nullopt;
                                                         return labels;
                                                       },
                                                       wiring.admit));

  // The window brings no handlers of its own: new windows open nothing,
  // downloads go to the proposed path, and every navigation happens.
  engine->set_new_window_handler(nullptr);
  engine->set_download_handler(nullptr);
  engine->set_navigation_handler(nullptr);
  if (!engine->set_focus_handler([](bool) {}))
    log::warning("failed to subscribe to the webview's focus changes, window focus notices will not be sent");

  // The window handles what is dropped on it; the engine never opens it.
  engine->set_external_drop_enabled(!def.drag_drop_enabled);
  // Navigation comes last, after the scripts, schemes and handlers are set.
  engine->navigate(start_address(def));
}

}  // namespace mirel::host
