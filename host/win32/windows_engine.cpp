/*
 * Adapts the native webview to the engine interface. Custom schemes are served by filtering
 * requests whose address begins with the scheme's http form, rewriting that address into the
 * scheme's own form for its handler, and completing the request's deferral from the main-thread
 * queue once the handler answers. The constructor makes the native subscriptions once, each
 * forwarding through guarded to a stored handler, so a throwing handler reaches on_fatal_ instead
 * of the engine. Most setters only replace a stored handler; the web message handler subscribes
 * when set.
 */
#include "host/win32/windows_engine.h"

#include <utility>

#include "base/log.h"

namespace mirel::host::win32 {
namespace {

// ASCII-only lowering: bytes outside A to Z, UTF-8 included, pass through unchanged.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string http_prefix(std::string_view name, bool https) {
  return std::string(https ? "https://" : "http://") + std::string(name) + ".";
}

}  // namespace

std::string scheme_form(std::string_view address, std::string_view name, bool use_https_scheme) {
  const std::string from = http_prefix(name, use_https_scheme);
  const std::string to = std::string(name) + "://";
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = address.find(from, start)) != std::string_view::npos; start = at + from.size())
    out.append(address.substr(start, at - start)).append(to);
  out.append(address.substr(start));
  return out;
}

InterceptedResponse intercepted_response(const SchemeResponse& response) {
  InterceptedResponse out{response.status, response.reason, {}, response.body};
  for (const auto& header : response.headers) {
    // Lines are joined by CRLF with none after the last: headers Content-Type: a and X: b give
    // content-type: a, CRLF, x: b.
    if (!out.header_lines.empty()) out.header_lines += "\r\n";
    out.header_lines += lower(header.name) + ": " + header.value;
  }
  return out;
}

WindowsEngine::WindowsEngine(NativeWebview& webview, MainThreadQueue& queue, FatalHandler on_fatal,
                             bool use_https_scheme)
    : webview_(webview), queue_(queue), on_fatal_(std::move(on_fatal)), https_(use_https_scheme) {
  webview_.on_request([this](InterceptedRequest request, std::shared_ptr<RequestDeferral> deferral) {
    guarded([&] { on_request(std::move(request), std::move(deferral)); });
  });
  webview_.on_navigation_start([this](NavigationStart& start) {
    guarded([&] {
      // With no handler every navigation goes ahead; a handler returning false cancels it.
      if (on_navigation_ && !on_navigation_(start.uri)) start.cancel = true;
    });
  });
  webview_.on_new_window([this](NewWindowRequest& request) {
    // Handled with no window supplied: the engine opens nothing.
    request.handled = true;
    guarded([&] {
      if (on_new_window_) on_new_window_(request.uri);
    });
  });
  webview_.on_download_start([this](DownloadStart& download) {
    guarded([&] {
      // With no handler the download keeps the engine's proposed path; a handler's empty result
      // cancels it, and any path replaces the proposed one.
      auto path = on_download_ ? on_download_(download.uri, download.result_path)
                               : std::optional<std::filesystem::path>(download.result_path);
      if (path) {
        download.result_path = *path;
        download.handled = true;
      } else {
        download.cancel = true;
      }
    });
  });
  // A refused focus subscription is not fatal: set_focus_handler reports it.
  try {
    focus_subscribed_ = webview_.on_focus([this](bool focused) {
      guarded([&] {
        if (on_focus_) on_focus_(focused);
      });
    });
  } catch (const EngineError&) {
    focus_subscribed_ = false;
  }
}

template <class F>
void WindowsEngine::guarded(F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    // With no fatal handler the exception is dropped.
    if (on_fatal_) on_fatal_(std::current_exception());
  }
}

void WindowsEngine::apply_settings(const EngineSettings& s) {
  webview_.set_status_bar(s.status_bar);
  webview_.set_default_context_menus(s.default_context_menus);
  webview_.set_zoom_control(s.zoom_control);
  webview_.set_developer_tools(s.developer_tools);
  webview_.set_scripts(s.scripts);
  if (s.user_agent) webview_.set_user_agent(*s.user_agent);
  webview_.set_browser_accelerator_keys(s.browser_accelerator_keys);
  webview_.set_general_autofill(s.general_autofill);
  // Pinch zoom follows the same zoom_control switch as the zoom control.
  webview_.set_pinch_zoom(s.zoom_control);
  webview_.set_swipe_navigation(s.swipe_navigation);
  // Non-client region support is on whatever the settings say.
  webview_.set_non_client_region_support(true);
  // Autoplay travels in the browser argument string, not in the settings.
}

void WindowsEngine::add_document_script(std::string source) { webview_.add_document_created_script(source); }

void WindowsEngine::register_scheme(const std::string& name, SchemeHandler handler) {
  if (schemes_.count(name)) throw EngineError("the scheme " + name + " is already registered on this webview");
  // The filter is added before the handler is stored, so a refused filter leaves no scheme
  // recorded.
  webview_.add_request_filter(http_prefix(name, https_) + "*");
  schemes_.emplace(name, std::move(handler));
}

void WindowsEngine::on_request(InterceptedRequest request, std::shared_ptr<RequestDeferral> deferral) {
  for (const auto& [name, handler] : schemes_) {
    // rfind at position 0 is a starts-with test against the scheme's http prefix.
    if (request.uri.rfind(http_prefix(name, https_), 0) != 0) continue;
    SchemeRequest scheme_request{scheme_form(request.uri, name, https_), std::move(request.method),
                                 std::move(request.headers), std::move(request.body)};
    // The answer may come from any thread; the engine takes it on the main
    // thread only.
    SchemeResponder responder([queue = &queue_, deferral, fatal = on_fatal_](SchemeResponse response) {
      queue->post([deferral, fatal, answer = intercepted_response(response)]() mutable {
        try {
          deferral->complete(std::move(answer));
        } catch (...) {
          if (fatal) fatal(std::current_exception());
        }
      });
    });
    handler(std::move(scheme_request), std::move(responder));
    // Only the first scheme, in name order, whose prefix matches handles the request.
    return;
  }
  // A filter of this webview matched no scheme of it: leave the request open
  // rather than answer for a handler that does not exist.
  log::debug("intercepted request for no registered scheme: " + request.uri);
}

void WindowsEngine::set_web_message_handler(WebMessageHandler handler) {
  webview_.on_web_message([this, handler = std::move(handler)](std::string text, std::string source) {
    guarded([&] { handler(std::move(text), std::move(source)); });
  });
}

void WindowsEngine::evaluate_script(std::string source) { webview_.execute_script(source); }

void WindowsEngine::navigate(const std::string& url) { webview_.navigate(url); }

void WindowsEngine::set_navigation_handler(NavigationHandler handler) { on_navigation_ = std::move(handler); }

void WindowsEngine::set_new_window_handler(NewWindowHandler handler) { on_new_window_ = std::move(handler); }

void WindowsEngine::set_download_handler(DownloadHandler handler) { on_download_ = std::move(handler); }

bool WindowsEngine::set_focus_handler(FocusHandler handler) {
  on_focus_ = std::move(handler);
  // The handler is stored even when the subscription was refused; the result tells the caller
  // whether it can ever run.
  return focus_subscribed_;
}

void WindowsEngine::set_external_drop_enabled(bool enabled) { webview_.set_external_drop(enabled); }

}  // namespace mirel::host::win32
