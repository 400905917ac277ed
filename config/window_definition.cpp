/*
 * Turns a window definition into an insertion-ordered JSON object with camel-case keys, and builds
 * the main window definition. The opt helpers write absent optional fields as JSON null.
 * Enumerations become strings by indexing fixed name tables. Variants such as the window URL and
 * the overflow limit are written in whichever form they hold. make_main_window parses the service
 * address through unwrap, so a bad address throws instead of producing a window.
 */
#include "config/window_definition.h"

#include "config/identity.h"
#include "config/unwrap.h"

namespace mirel::config {
namespace {

using json = nlohmann::ordered_json;

// Applies f to the held value, or gives null; this form is used where the value needs converting
// first.
template <class T, class F>
json opt(const std::optional<T>& v, F&& f) {
  return v ? f(*v) : json(nullptr);
}
// This form relies on the JSON library's own conversion of T.
template <class T>
json opt(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// Writes the colour channels as a four-element array in r, g, b, a order.
json color(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// An external URL is written as its href, and an app path with forward slashes through
// generic_string on every platform.
json url_json(const WebviewUrl& u) {
  if (auto* e = std::get_if<WebviewUrl::External>(&u.value)) return e->url.href();
  return std::get<WebviewUrl::App>(u.value).path.generic_string();
}

}  // namespace

json to_json(const WindowDefinition& w) {
  // These tables are indexed by the enumerators' integer values, so each enum's declared order
  // must match its table: for example, Theme value 1 maps to "Dark".
  static constexpr const char* kThemes[] = {"Light", "Dark"};
  static constexpr const char* kTitleBar[] = {"Visible", "Transparent", "Overlay"};
  static constexpr const char* kThrottling[] = {"disabled", "suspend", "throttle"};
  static constexpr const char* kScrollBar[] = {"default", "fluentOverlay"};
  // ordered_json keeps keys in the order they are set below, so the output follows this sequence.
  json j;
  j["label"] = w.label;
  j["create"] = w.create;
  j["url"] = url_json(w.url);
  j["userAgent"] = opt(w.user_agent);
  j["dragDropEnabled"] = w.drag_drop_enabled;
  j["center"] = w.center;
  j["x"] = opt(w.x);
  j["y"] = opt(w.y);
  j["width"] = w.width;
  j["height"] = w.height;
  j["minWidth"] = opt(w.min_width);
  j["minHeight"] = opt(w.min_height);
  j["maxWidth"] = opt(w.max_width);
  j["maxHeight"] = opt(w.max_height);
  // A bool is written as is; a size limit becomes an object with width and height.
  j["preventOverflow"] = opt(w.prevent_overflow, [](const PreventOverflow& p) -> json {
    if (auto* b = std::get_if<bool>(&p)) return *b;
    auto& m = std::get<LogicalSize>(p);
    return json{{"width", m.width}, {"height", m.height}};
  });
  j["resizable"] = w.resizable;
  j["maximizable"] = w.maximizable;
  j["minimizable"] = w.minimizable;
  j["closable"] = w.closable;
  j["title"] = w.title;
  j["fullscreen"] = w.fullscreen;
  j["focus"] = w.focus;
  j["focusable"] = w.focusable;
  j["transparent"] = w.transparent;
  j["maximized"] = w.maximized;
  j["visible"] = w.visible;
  j["decorations"] = w.decorations;
  j["alwaysOnBottom"] = w.always_on_bottom;
  j["alwaysOnTop"] = w.always_on_top;
  j["visibleOnAllWorkspaces"] = w.visible_on_all_workspaces;
  j["contentProtected"] = w.content_protected;
  j["skipTaskbar"] = w.skip_taskbar;
  j["windowClassname"] = opt(w.window_classname);
  j["noRedirectionBitmap"] = w.no_redirection_bitmap;
  j["theme"] = opt(w.theme, [](Theme t) -> json { return kThemes[static_cast<int>(t)]; });
  j["titleBarStyle"] = kTitleBar[static_cast<int>(w.title_bar_style)];
  j["trafficLightPosition"] =
      opt(w.traffic_light_position, [](const LogicalPosition& p) -> json { return {{"x", p.x}, {"y", p.y}}; });
  j["hiddenTitle"] = w.hidden_title;
  j["acceptFirstMouse"] = w.accept_first_mouse;
  j["tabbingIdentifier"] = opt(w.tabbing_identifier);
  j["additionalBrowserArgs"] = opt(w.additional_browser_args);
  j["shadow"] = w.shadow;
  j["windowEffects"] = opt(w.window_effects, [](const WindowEffects& e) -> json {
    // The state enumerator is written as its integer, unlike the enums above, which use name
    // tables.
    return {{"effects", e.effects},
            {"state", opt(e.state, [](WindowEffects::State s) -> json { return static_cast<int>(s); })},
            {"radius", opt(e.radius)},
            {"color", opt(e.color, color)},
            {"interactive", e.interactive}};
  });
  j["incognito"] = w.incognito;
  j["parent"] = opt(w.parent);
  j["proxyUrl"] = opt(w.proxy_url, [](const url::Url& u) -> json { return u.href(); });
  j["zoomHotkeysEnabled"] = w.zoom_hotkeys_enabled;
  j["browserExtensionsEnabled"] = w.browser_extensions_enabled;
  j["useHttpsScheme"] = w.use_https_scheme;
  j["devtools"] = opt(w.devtools);
  j["backgroundColor"] = opt(w.background_color, color);
  j["backgroundThrottling"] =
      opt(w.background_throttling, [](BackgroundThrottling t) -> json { return kThrottling[static_cast<int>(t)]; });
  j["javascriptDisabled"] = w.javascript_disabled;
  j["allowLinkPreview"] = w.allow_link_preview;
  j["disableInputAccessoryView"] = w.disable_input_accessory_view;
  j["dataDirectory"] = opt(w.data_directory, [](const std::filesystem::path& p) -> json { return p.generic_string(); });
  j["dataStoreIdentifier"] = opt(w.data_store_identifier);
  j["scrollBarStyle"] = kScrollBar[static_cast<int>(w.scroll_bar_style)];
  j["limitNavigationsToAppBoundDomains"] = w.limit_navigations_to_app_bound_domains;
  j["activityName"] = opt(w.activity_name);
  j["createdByActivityName"] = opt(w.created_by_activity_name);
  j["requestedBySceneIdentifier"] = opt(w.requested_by_scene_identifier);
  j["generalAutofillEnabled"] = w.general_autofill_enabled;
  return j;
}

WindowDefinition make_main_window(std::string_view service_address) {
  WindowDefinition w;
  w.label = "main";
  // unwrap throws a runtime_error carrying the parser's description when the address does not
  // parse.
  w.url.value = WebviewUrl::External{unwrap(url::parse(service_address))};
  w.title = std::string(kProductName);
  w.width = 480.0;
  w.height = 820.0;
  w.min_width = 380.0;
  w.min_height = 560.0;
  // Every other field keeps the default that the record's declaration gives.
  return w;
}

}  // namespace mirel::config
