#pragma once
// The Windows browser engine's webview as this program drives it, in the
// program's own terms: the operations that the engine binding performs on the
// engine's objects. The binding, built only where the engine vendor's SDK is
// present, implements this; the tests implement it with a scripted stand-in.
// Every call happens on the main thread, and every callback arrives there.
// A call the engine refuses throws EngineError.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/http.h"

namespace mirel::host::win32 {

// An intercepted request, with its address in the engine's http form.
struct InterceptedRequest {
  std::string uri;
  std::string method;
  Headers headers;
  std::vector<std::uint8_t> body;
};

// The answer as the engine takes it: header lines "name: value" joined by
// CR LF, and the body as a stream of bytes.
struct InterceptedResponse {
  int status = 200;
  std::string reason;
  std::string header_lines;
  std::vector<std::uint8_t> body;
};

// Holds an intercepted request open until it is completed, once.
class RequestDeferral {
 public:
  virtual ~RequestDeferral() = default;
  virtual void complete(InterceptedResponse response) = 0;
};

struct NavigationStart {
  std::string uri;
  bool cancel = false;
};

struct NewWindowRequest {
  std::string uri;
  bool handled = false;  // handled without a new window: nothing opens
};

struct DownloadStart {
  std::string uri;
  std::filesystem::path result_path;  // the engine's proposal on arrival
  bool handled = false;               // saved there without the engine's own interface
  bool cancel = false;
};

class NativeWebview {
 public:
  virtual ~NativeWebview() = default;

  // Settings.
  virtual void set_status_bar(bool on) = 0;
  virtual void set_default_context_menus(bool on) = 0;
  virtual void set_zoom_control(bool on) = 0;
  virtual void set_developer_tools(bool on) = 0;
  virtual void set_scripts(bool on) = 0;
  virtual void set_user_agent(const std::string& text) = 0;
  virtual void set_browser_accelerator_keys(bool on) = 0;
  virtual void set_general_autofill(bool on) = 0;
  virtual void set_pinch_zoom(bool on) = 0;
  virtual void set_swipe_navigation(bool on) = 0;
  virtual void set_non_client_region_support(bool on) = 0;

  // Scripts run at the creation of every document, before the page's own.
  virtual void add_document_created_script(const std::string& source) = 0;
  virtual void execute_script(const std::string& source) = 0;

  // Interception: a filter is an address prefix with a trailing "*", for
  // every resource context and every request source.
  virtual void add_request_filter(const std::string& uri_wildcard) = 0;
  using RequestHandler = std::function<void(InterceptedRequest, std::shared_ptr<RequestDeferral>)>;
  virtual void on_request(RequestHandler handler) = 0;

  // Texts posted with window.chrome.webview.postMessage, with the address of
  // the posting document.
  virtual void on_web_message(std::function<void(std::string text, std::string source)> handler) = 0;

  virtual void on_navigation_start(std::function<void(NavigationStart&)> handler) = 0;
  virtual void on_new_window(std::function<void(NewWindowRequest&)> handler) = 0;
  virtual void on_download_start(std::function<void(DownloadStart&)> handler) = 0;
  // False when the engine refuses the focus subscriptions.
  virtual bool on_focus(std::function<void(bool focused)> handler) = 0;

  virtual void set_external_drop(bool allowed) = 0;
  virtual void navigate(const std::string& uri) = 0;
};

}  // namespace mirel::host::win32
