#pragma once
// The browser engine of one webview, as window hosting, local content serving
// and the page bridge use it. The GTK backend implements it with WebKitGTK, the
// Windows backend with the system webview; nothing outside those backends
// sees an engine type.
//
// Threading contract:
// - Every member function is called on the main thread only.
// - Every handler given to the engine runs on the main thread, from the main
//   loop: never from inside a member call of the same engine, so a handler may
//   call back into the engine.
// - SchemeResponder::respond alone may be called from any thread, and at any
//   later time; the implementation carries the answer to the main thread and
//   hands it to the engine there. Local content is answered from worker
//   threads this way.
// - A handler that throws is a fatal error: the implementation catches the
//   exception at its callback boundary, stops the main loop and keeps the
//   exception for the loop's runner to rethrow.
//
// Failure: a member function that the engine refuses throws EngineError; the
// webview's creation fails with it. The focus subscription alone reports
// failure by its return value, since losing focus notices is not fatal.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/http.h"

namespace mirel::host {

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request to a custom scheme. The address is always in the scheme's own
// form, "<scheme>://<host>/<path>", whatever form the engine serves the scheme
// under: on Windows the implementation turns "http://<scheme>.<host>/..." back
// into it before the handler sees it.
struct SchemeRequest {
  std::string url;
  std::string method;
  Headers headers;
  std::vector<std::uint8_t> body;
};

struct SchemeResponse {
  int status = 200;
  std::string reason = "OK";
  Headers headers;  // sent in this order
  std::vector<std::uint8_t> body;
};

// The one-shot path back to the engine for one scheme request. Copies share
// the request: the first respond() of any copy answers it and later calls do
// nothing. When the last copy goes unanswered, the request stays open until
// its document goes away: the page's request never completes. That is how the
// page bridge drops a call, so an implementation must not turn it into an
// error answer.
class SchemeResponder {
 public:
  using Deliver = std::function<void(SchemeResponse)>;

  SchemeResponder() = default;
  explicit SchemeResponder(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}

  // Safe on any thread (see the threading contract above).
  void respond(SchemeResponse response) const {
    if (!state_ || state_->used.exchange(true)) return;
    auto deliver = std::move(state_->deliver);
    deliver(std::move(response));
  }

 private:
  struct State {
    explicit State(Deliver d) : deliver(std::move(d)) {}
    std::atomic<bool> used{false};
    Deliver deliver;
  };
  std::shared_ptr<State> state_;
};

// Runs on the main thread and returns at once; the answer may come later.
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;

// The engine switches of a webview. The defaults are the program's values.
struct EngineSettings {
  bool status_bar = false;
  bool default_context_menus = true;
  bool zoom_control = false;  // zoom by keys and by pinch
  bool developer_tools = false;
  bool scripts = true;
  std::optional<std::string> user_agent;  // absent: the engine's own
  bool browser_accelerator_keys = true;
  bool general_autofill = true;
  bool swipe_navigation = false;
  bool autoplay_without_user_gesture = true;
};

// A text that page code posted to the host, and the address of the page that
// posted it. WebKitGTK does not name the posting frame, so there the address
// is the main document's.
using WebMessageHandler = std::function<void(std::string text, std::string page_url)>;
// Decides one navigation: true lets it happen.
using NavigationHandler = std::function<bool(const std::string& url)>;
// Told of a page's request for a new window; the engine never opens one.
using NewWindowHandler = std::function<void(const std::string& url)>;
// Decides one download: the path to save it to, or nothing to cancel it.
using DownloadHandler =
    std::function<std::optional<std::filesystem::path>(const std::string& url, const std::filesystem::path& proposed)>;
using FocusHandler = std::function<void(bool focused)>;

class Engine {
 public:
  virtual ~Engine() = default;

  virtual void apply_settings(const EngineSettings& settings) = 0;

  // A script run at the creation of every document in every frame, before the
  // page's own scripts. Scripts run in the order they were added.
  virtual void add_document_script(std::string source) = 0;

  // Serves `name` from the handler: as "<name>://localhost/..." on Linux,
  // registered secure and CORS-enabled so that https pages may fetch it; as
  // "http://<name>.localhost/..." on Windows, for every resource context and
  // request source. Each name is registered once per webview.
  virtual void register_scheme(const std::string& name, SchemeHandler handler) = 0;

  // Page code posts texts with window.ipc.postMessage; see WebMessageHandler.
  virtual void set_web_message_handler(WebMessageHandler handler) = 0;

  // Runs a script in the main document; its result and errors are dropped.
  virtual void evaluate_script(std::string source) = 0;

  virtual void navigate(const std::string& url) = 0;

  // Without a handler every navigation happens.
  virtual void set_navigation_handler(NavigationHandler handler) = 0;
  // Whatever the handler, a page's request for a new window (a link with a
  // new-window target, window.open) opens nothing and leaves the page as is.
  virtual void set_new_window_handler(NewWindowHandler handler) = 0;
  // Without a handler every download is saved silently under the engine's
  // proposed path. No existing file is ever overwritten, and no dialog or
  // completion notice is shown.
  virtual void set_download_handler(DownloadHandler handler) = 0;
  // False when the engine cannot report focus changes; nothing else fails.
  virtual bool set_focus_handler(FocusHandler handler) = 0;

  // When off, items dropped onto the webview from outside are never opened
  // or navigated to by the engine.
  virtual void set_external_drop_enabled(bool enabled) = 0;
};

}  // namespace mirel::host
