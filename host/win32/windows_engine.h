#pragma once
// The engine interface over the Windows engine's webview: custom schemes
// through request interception in their http form, answers carried back to
// the main thread and handed to the engine through the request's deferral,
// and the subscriptions of a webview.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/engine.h"
#include "host/win32/main_thread_queue.h"
#include "host/win32/native_webview.h"

namespace mirel::host::win32 {

// Told of an exception that a handler threw; the host stops its loop with it.
using FatalHandler = std::function<void(std::exception_ptr)>;

// "http://<name>." (or https) in every place of the address becomes
// "<name>://": the scheme's own form, as its handler sees it.
std::string scheme_form(std::string_view address, std::string_view name, bool use_https_scheme);

// The answer as the engine takes it; header names in lower case.
InterceptedResponse intercepted_response(const SchemeResponse& response);

class WindowsEngine final : public Engine {
 public:
  // `webview` and `queue` must outlive the engine and every responder it hands
  // out.
  WindowsEngine(NativeWebview& webview, MainThreadQueue& queue, FatalHandler on_fatal, bool use_https_scheme);

  void apply_settings(const EngineSettings& settings) override;
  void add_document_script(std::string source) override;
  void register_scheme(const std::string& name, SchemeHandler handler) override;
  void set_web_message_handler(WebMessageHandler handler) override;
  void evaluate_script(std::string source) override;
  void navigate(const std::string& url) override;
  void set_navigation_handler(NavigationHandler handler) override;
  void set_new_window_handler(NewWindowHandler handler) override;
  void set_download_handler(DownloadHandler handler) override;
  bool set_focus_handler(FocusHandler handler) override;
  void set_external_drop_enabled(bool enabled) override;

 private:
  template <class F>
  void guarded(F&& body) noexcept;
  void on_request(InterceptedRequest request, std::shared_ptr<RequestDeferral> deferral);

  NativeWebview& webview_;
  MainThreadQueue& queue_;
  FatalHandler on_fatal_;
  bool https_;
  std::map<std::string, SchemeHandler> schemes_;  // by name
  bool intercepting_ = false;
  bool downloads_subscribed_ = false;
  DownloadHandler download_handler_;
};

}  // namespace mirel::host::win32
