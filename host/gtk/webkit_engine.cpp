/*
 * Puts one WebKitGTK web view behind the Engine interface. The constructor builds a separate web
 * context, backed either by an ephemeral data manager or by one rooted in the profile folders. It
 * puts the view into the given container and connects handlers for new-window requests, navigation
 * policy, downloads and zoom. Those handlers read callbacks stored in State, so most setters only
 * replace a std::function. Every callback body runs through the shared CallbackGuard. Custom URL
 * schemes are answered through a responder, and the engine is finished from the main thread
 * through on_main_thread.
 */
#include "host/gtk/webkit_engine.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace mirel::host::gtk {
namespace {

// Lets unique_ptr own one GObject reference and drop it with g_object_unref. A null pointer is
// skipped.
template <class T>
struct GObjectDeleter {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Runs `fn` on the main thread: at once when already there, else from the
// main loop.
void on_main_thread(std::function<void()> fn) {
  // The function goes to the heap because the invocation may happen later. The destroy notify
  // deletes it once the source is done with it.
  auto* heap = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Holds the engine's request until it is answered or the last responder is
// gone. Released on the main thread, where the engine's objects live.
struct RequestRef {
  WebKitURISchemeRequest* request;
  // Takes its own reference, so the request outlives the scheme callback that received it.
  explicit RequestRef(WebKitURISchemeRequest* r) : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
  RequestRef(const RequestRef&) = delete;
  RequestRef& operator=(const RequestRef&) = delete;
  ~RequestRef() {
    auto* r = request;
    // The unref is posted rather than done here because the last RequestRef may die on whichever
    // thread dropped the last responder.
    on_main_thread([r] { g_object_unref(r); });
  }
};

// Reads in 16 KiB chunks until end of stream (0) or an error (negative); both just end the body. A
// request without a body stream gives an empty body, and the stream is released after reading.
std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  // The engine hands the body over complete, in memory; reading it does not
  // wait on the network.
  std::uint8_t buffer[16384];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.insert(body.end(), buffer, buffer + n);
  }
  g_object_unref(stream);
  return body;
}

Headers read_headers(WebKitURISchemeRequest* request) {
  Headers headers;
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        h,
        +[](const char* name, const char* value, gpointer data) {
          // Each header line becomes one entry in the order given, so a repeated header name
          // appears more than once.
          static_cast<Headers*>(data)->push_back(Header{name, value});
        },
        &headers);
  }
  return headers;
}

// Builds the answer from an in-memory stream of the body with its exact length, the status and
// reason, and all headers. The body is copied into GBytes, so the stream does not depend on
// response after this call.
void finish(WebKitURISchemeRequest* request, const SchemeResponse& response) {
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), response.reason.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& h : response.headers) {
    soup_message_headers_append(headers, h.name.c_str(), h.value.c_str());
    // The name is compared without case, so "content-type" also sets the response's content type.
    if (g_ascii_strcasecmp(h.name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(answer.get(), h.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// A file name from a server names a file, never a path.
std::string safe_file_name(const char* suggested) {
  // Keeps only what follows the last slash or backslash, so "../x/report.pdf" becomes
  // "report.pdf". A null, empty, "." or ".." name becomes "download".
  std::string name = suggested ? suggested : "";
  auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

std::filesystem::path download_folder() {
  // Falls back to the home directory when no XDG download folder is known.
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return dir ? std::filesystem::path(dir) : std::filesystem::path(g_get_home_dir());
}

// "name.ext", then "name (1).ext", "name (2).ext" ...: the first that does
// not exist yet.
std::filesystem::path unused_path(const std::filesystem::path& wanted) {
  std::error_code ec;
  // An error in the existence check counts as not existing. For example, if report.pdf and report
  // (1).pdf both exist, the result is report (2).pdf.
  if (!std::filesystem::exists(wanted, ec)) return wanted;
  auto stem = wanted.stem().string();
  auto ext = wanted.extension().string();
  for (int i = 1;; ++i) {
    auto candidate = wanted.parent_path() / (stem + " (" + std::to_string(i) + ")" + ext);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

}  // namespace

// Every signal handler gets this object's address, which stays fixed because State lives behind a
// unique_ptr. guard refers to the host's guard, which must outlive the engine.
struct WebKitEngine::State {
  CallbackGuard& guard;
  GPtr<WebKitWebContext> context;
  GPtr<WebKitUserContentManager> content;
  WebKitWebView* view = nullptr;  // owned by its container
  std::map<std::string, SchemeHandler> schemes;
  WebMessageHandler on_message;
  NavigationHandler on_navigation;
  NewWindowHandler on_new_window;
  DownloadHandler on_download;
  FocusHandler on_focus;
  // While false, the zoom-level handler puts any zoom back to 1.0.
  bool zoom_control = false;

  explicit State(CallbackGuard& g) : guard(g) {}

  template <class F>
  void guarded(F&& f) {
    guard(std::forward<F>(f));
  }
};

std::vector<std::string> interface_languages() {
  std::vector<std::string> out;
  // C and POSIX are skipped. Names that differ only in encoding or modifier collapse into one
  // entry, so "de_DE.UTF-8" and "de_DE" give a single "de-de", and the order of first appearance
  // is kept.
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string n = *name;
    if (n == "C" || n == "POSIX") continue;
    // "de_DE.UTF-8@euro" becomes "de-de".
    n = n.substr(0, n.find_first_of(".@"));
    std::replace(n.begin(), n.end(), '_', '-');
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

WebviewEnvironment default_environment(const std::string& identifier) {
  WebviewEnvironment env;
  env.data_dir = std::filesystem::path(g_get_user_data_dir()) / identifier;
  env.cache_dir = std::filesystem::path(g_get_user_cache_dir()) / identifier;
  env.languages = interface_languages();
  return env;
}

void create_profile_folders(const WebviewEnvironment& env) {
  // Each folder is made with its parents. The first failure throws, so the cache folder is not
  // attempted when the data folder fails.
  for (const auto& dir : {env.data_dir, env.cache_dir}) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::filesystem::filesystem_error("failed to create the webview data folder", dir, ec);
  }
}

WebKitEngine::WebKitEngine(GtkContainer* container, const WebviewEnvironment& env, CallbackGuard& guard)
    : state_(std::make_unique<State>(guard)) {
  auto& s = *state_;
  // In incognito mode the data manager is ephemeral and gets no folders, and the cookie file below
  // is skipped.
  WebKitWebsiteDataManager* data =
      env.incognito ? webkit_website_data_manager_new_ephemeral()
                    : webkit_website_data_manager_new("base-data-directory", env.data_dir.c_str(),
                                                      "base-cache-directory", env.cache_dir.c_str(), nullptr);
  if (!env.incognito) {
    // Cookies live only in memory unless the cookie manager is given a file.
    auto cookies = (env.data_dir / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  // The context keeps the data manager as its own property, so our reference is dropped right
  // away.
  s.context.reset(webkit_web_context_new_with_website_data_manager(data));
  g_object_unref(data);
  webkit_web_context_set_sandbox_enabled(s.context.get(), TRUE);
  if (!env.languages.empty()) {
    std::vector<const gchar*> langs;
    for (const auto& l : env.languages) langs.push_back(l.c_str());
    // The engine takes a null-terminated array. The pointers borrow the strings in env.languages,
    // which stay alive for the call.
    langs.push_back(nullptr);
    webkit_web_context_set_preferred_languages(s.context.get(), langs.data());
  }
  s.content.reset(webkit_user_content_manager_new());

  // Site policies allow autoplay. apply_settings may still require a user gesture for media
  // playback.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.context.get(), "user-content-manager",
                                        s.content.get(), "website-policies", policies, nullptr));
  g_object_unref(policies);
  gtk_container_add(container, GTK_WIDGET(s.view));

  // A page's request for a new window is passed to the handler with the requested URL, empty when
  // unknown. It is refused by returning null, whether or not a handler exists or throws.
  g_signal_connect(s.view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
                     auto* st = static_cast<State*>(data);
                     st->guarded([&] {
                       if (!st->on_new_window) return;
                       WebKitURIRequest* req = webkit_navigation_action_get_request(action);
                       const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
                       st->on_new_window(uri ? uri : "");
                     });
                     return nullptr;  // no window, ever
                   }),
                   &s);

  g_signal_connect(
      s.view, "decide-policy",
      G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) -> gboolean {
        auto* st = static_cast<State*>(data);
        // Only navigation actions are judged. New-window actions and response decisions keep the
        // engine's default handling.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        // Starts as allowed, so the navigation goes ahead when no handler is set or when the
        // handler throws.
        bool allow = true;
        st->guarded([&] {
          if (!st->on_navigation) return;
          auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
          WebKitURIRequest* req = webkit_navigation_action_get_request(action);
          const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
          allow = st->on_navigation(uri ? uri : "");
        });
        if (allow) return FALSE;  // the engine's own handling lets it happen
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }),
      &s);

  // Each download is barred from overwriting, and its destination is chosen without a dialog. The
  // proposed path is the download folder plus the cleaned server file name. The handler may return
  // another path, or nothing to cancel.
  g_signal_connect(s.context.get(), "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                     webkit_download_set_allow_overwrite(download, FALSE);
                     g_signal_connect(download, "decide-destination",
                                      G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer data) -> gboolean {
                                        auto* st = static_cast<State*>(data);
                                        st->guarded([&] {
                                          auto proposed = download_folder() / safe_file_name(suggested);
                                          std::optional<std::filesystem::path> target = proposed;
                                          if (st->on_download) {
                                            WebKitURIRequest* req = webkit_download_get_request(d);
                                            const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
                                            target = st->on_download(uri ? uri : "", proposed);
                                          }
                                          if (!target) {
                                            webkit_download_cancel(d);
                                            return;
                                          }
                                          std::error_code ec;
                                          // Missing parent folders of the chosen target are
                                          // created; an error here is ignored.
                                          std::filesystem::create_directories(target->parent_path(), ec);
                                          // Picks a free name next to the target, e.g. report.pdf
                                          // becomes report (1).pdf when report.pdf exists.
                                          auto path = unused_path(*target);
                                          // The destination must be a URI. A path that cannot be
                                          // turned into one cancels the download.
                                          gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
                                          if (uri) {
                                            webkit_download_set_destination(d, uri);
                                            g_free(uri);
                                          } else {
                                            webkit_download_cancel(d);
                                          }
                                        });
                                        // TRUE is returned even after a cancel or an exception, so
                                        // the default destination handling never runs.
                                        return TRUE;  // decided: no dialog
                                      }),
                                      data);
                   }),
                   &s);

  // Ctrl with the wheel, and pinch gestures, would change the zoom level;
  // with zoom control off it goes straight back.
  g_signal_connect(s.view, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                     auto* st = static_cast<State*>(data);
                     // Setting 1.0 notifies again, but that second call sees 1.0 and stops, so the
                     // reset does not loop.
                     if (!st->zoom_control && webkit_web_view_get_zoom_level(view) != 1.0)
                       webkit_web_view_set_zoom_level(view, 1.0);
                   }),
                   &s);

  gtk_widget_show(GTK_WIDGET(s.view));
}

WebKitEngine::~WebKitEngine() = default;

void WebKitEngine::apply_settings(const EngineSettings& settings) {
  auto& s = *state_;
  WebKitSettings* ws = webkit_web_view_get_settings(s.view);
  webkit_settings_set_enable_developer_extras(ws, settings.developer_tools);
  webkit_settings_set_enable_javascript(ws, settings.scripts);
  // The setting is inverted: autoplay without a gesture means no gesture is required.
  webkit_settings_set_media_playback_requires_user_gesture(ws, !settings.autoplay_without_user_gesture);
  webkit_settings_set_enable_back_forward_navigation_gestures(ws, settings.swipe_navigation);
  // The user agent is changed only when one is given; otherwise the engine's own stays.
  if (settings.user_agent) webkit_settings_set_user_agent(ws, settings.user_agent->c_str());
  s.zoom_control = settings.zoom_control;
  // The handler returns TRUE to claim the event, so no menu appears.
  if (!settings.default_context_menus)
    g_signal_connect(s.view, "context-menu", G_CALLBACK(+[]() -> gboolean { return TRUE; }), nullptr);
}

// Injected into every frame at document start, before the page's own scripts, for every later
// load. The content manager keeps its own reference, so ours is dropped.
void WebKitEngine::add_document_script(std::string source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(state_->content.get(), script);
  webkit_user_script_unref(script);
}

void WebKitEngine::register_scheme(const std::string& name, SchemeHandler handler) {
  auto& s = *state_;
  // A second registration under the same name is ignored, and the first handler stays.
  if (!s.schemes.emplace(name, std::move(handler)).second) return;
  // Heap data for the scheme callback, freed by the destroy notify. The handler is looked up by
  // name in schemes on each request.
  struct Registration {
    State* state;
    std::string name;
  };
  webkit_web_context_register_uri_scheme(
      s.context.get(), name.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer data) {
        auto* reg = static_cast<Registration*>(data);
        reg->state->guarded([&] {
          SchemeRequest r;
          r.url = webkit_uri_scheme_request_get_uri(request);
          const char* method = webkit_uri_scheme_request_get_http_method(request);
          r.method = method ? method : "GET";
          r.headers = read_headers(request);
          r.body = read_body(request);
          // Shared, so every copy of the responder refers to one RequestRef. The request is
          // released only when the last copy is gone, whether it answered or not.
          auto ref = std::make_shared<RequestRef>(request);
          SchemeResponder responder([ref](SchemeResponse response) {
            // The response is moved into the posted function, so the request is finished on the
            // main thread whichever thread calls the responder.
            on_main_thread([ref, response = std::move(response)] { finish(ref->request, response); });
          });
          reg->state->schemes.at(reg->name)(std::move(r), std::move(responder));
        });
      },
      new Registration{&s, name}, +[](gpointer data) { delete static_cast<Registration*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.context.get());
  // Secure, so that the service's https pages may fetch it without a
  // mixed-content block; CORS-enabled, so that answers can name the origins
  // that may read them.
  webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

void WebKitEngine::set_web_message_handler(WebMessageHandler handler) {
  auto& s = *state_;
  // Only the first handler connects the signal and registers the "ipc" name. Later calls just
  // replace the stored function, which the signal reads on each message.
  bool first = !s.on_message;
  s.on_message = std::move(handler);
  if (!first) return;
  g_signal_connect(s.content.get(), "script-message-received::ipc",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     auto* st = static_cast<State*>(data);
                     st->guarded([&] {
                       JSCValue* value = webkit_javascript_result_get_js_value(result);
                       // Only texts are messages; anything else a page posts is dropped.
                       if (!jsc_value_is_string(value)) return;
                       gchar* text = jsc_value_to_string(value);
                       std::string message = text ? text : "";
                       g_free(text);
                       // Each message comes with the view's current URI, empty when there is none.
                       const char* uri = webkit_web_view_get_uri(st->view);
                       st->on_message(std::move(message), uri ? uri : "");
                     });
                   }),
                   &s);
  webkit_user_content_manager_register_script_message_handler(s.content.get(), "ipc");
}

void WebKitEngine::evaluate_script(std::string source) {
  // No cancellable and no callback are passed, so results and script errors are not reported back.
  // The length is passed explicitly.
  webkit_web_view_evaluate_javascript(state_->view, source.c_str(), static_cast<gssize>(source.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void WebKitEngine::navigate(const std::string& url) { webkit_web_view_load_uri(state_->view, url.c_str()); }

void WebKitEngine::set_navigation_handler(NavigationHandler handler) { state_->on_navigation = std::move(handler); }
void WebKitEngine::set_new_window_handler(NewWindowHandler handler) { state_->on_new_window = std::move(handler); }
void WebKitEngine::set_download_handler(DownloadHandler handler) { state_->on_download = std::move(handler); }

bool WebKitEngine::set_focus_handler(FocusHandler handler) {
  auto& s = *state_;
  // As with the message handler, only the first call connects the signals. Later calls replace the
  // function, and the result is always true.
  bool first = !s.on_focus;
  s.on_focus = std::move(handler);
  if (!first) return true;
  auto cb = +[](GtkWidget*, GdkEvent* event, gpointer data) -> gboolean {
    auto* st = static_cast<State*>(data);
    // focus_change.in is nonzero for focus-in and zero for focus-out, so one callback serves both
    // signals. Returning FALSE lets GTK's own focus handling continue.
    st->guarded([&] { st->on_focus(event->focus_change.in); });
    return FALSE;
  };
  g_signal_connect(s.view, "focus-in-event", G_CALLBACK(cb), &s);
  g_signal_connect(s.view, "focus-out-event", G_CALLBACK(cb), &s);
  return true;
}

void WebKitEngine::set_external_drop_enabled(bool enabled) {
  auto& s = *state_;
  // With the view no longer a drop target, nothing dragged in from outside
  // reaches the engine, so it never opens or navigates to a dropped file.
  if (!enabled) gtk_drag_dest_unset(GTK_WIDGET(s.view));
}

}  // namespace mirel::host::gtk
