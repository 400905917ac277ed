// The Windows engine glue against a scripted stand-in for the engine's
// webview: what the glue asks of the engine, and the whole path of an
// intercepted request or a posted message to its answer.
#include "host/win32/windows_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "assets/asset_table.h"
#include "config/context.h"
#include "host/app.h"
#include "host/bridge_protocol.h"
#include "host/webview_setup.h"

namespace mirel::host::win32 {
namespace {

using namespace std::chrono_literals;

// Keeps the one answer a request gets and the thread it arrived on; a second completion fails the
// test.
struct RecordedDeferral : RequestDeferral {
  std::optional<InterceptedResponse> response;
  DWORD thread = 0;
  void complete(InterceptedResponse r) override {
    ASSERT_FALSE(response) << "completed twice";
    response = std::move(r);
    // The thread id lets tests prove that answers are handed over on the test's own thread.
    thread = GetCurrentThreadId();
  }
};

// Records every call in order and feeds requests, messages and events the
// way the engine delivers them.
class ScriptedWebview final : public NativeWebview {
 public:
  std::vector<std::string> calls;
  // execute_script only fills executed and adds nothing to calls.
  std::vector<std::string> scripts, executed, filters;
  // Makes on_focus throw EngineError before it stores the handler, to exercise the engine's
  // refused-focus path.
  bool refuse_focus = false;

  void set_status_bar(bool on) override { setting("status_bar", on); }
  void set_default_context_menus(bool on) override { setting("default_context_menus", on); }
  void set_zoom_control(bool on) override { setting("zoom_control", on); }
  void set_developer_tools(bool on) override { setting("developer_tools", on); }
  void set_scripts(bool on) override { setting("scripts", on); }
  void set_user_agent(const std::string& text) override { calls.push_back("user_agent=" + text); }
  void set_browser_accelerator_keys(bool on) override { setting("browser_accelerator_keys", on); }
  void set_general_autofill(bool on) override { setting("general_autofill", on); }
  void set_pinch_zoom(bool on) override { setting("pinch_zoom", on); }
  void set_swipe_navigation(bool on) override { setting("swipe_navigation", on); }
  void set_non_client_region_support(bool on) override { setting("non_client_region_support", on); }
  void add_document_created_script(const std::string& s) override {
    // Only a marker goes into calls, so order checks can drop script bodies.
    calls.push_back("script");
    scripts.push_back(s);
  }
  void execute_script(const std::string& s) override { executed.push_back(s); }
  void add_request_filter(const std::string& f) override {
    calls.push_back("filter " + f);
    filters.push_back(f);
  }
  void on_request(RequestHandler h) override {
    calls.push_back("on_request");
    request_ = std::move(h);
  }
  void on_web_message(std::function<void(std::string, std::string)> h) override {
    calls.push_back("on_web_message");
    message_ = std::move(h);
  }
  void on_navigation_start(std::function<void(NavigationStart&)> h) override {
    calls.push_back("on_navigation_start");
    navigation_ = std::move(h);
  }
  void on_new_window(std::function<void(NewWindowRequest&)> h) override {
    calls.push_back("on_new_window");
    new_window_ = std::move(h);
  }
  void on_download_start(std::function<void(DownloadStart&)> h) override {
    calls.push_back("on_download_start");
    download_ = std::move(h);
  }
  bool on_focus(std::function<void(bool)> h) override {
    calls.push_back("on_focus");
    if (refuse_focus) throw EngineError("focus subscription refused");
    focus_ = std::move(h);
    return true;
  }
  void set_external_drop(bool allowed) override { setting("external_drop", allowed); }
  void navigate(const std::string& uri) override { calls.push_back("navigate " + uri); }

  // Builds the request the way the engine delivers it, with the body copied as bytes, and hands
  // over a fresh deferral. The deferral is returned so the test can wait for its answer. Without
  // an interception handler the test fails and the deferral stays empty.
  std::shared_ptr<RecordedDeferral> request(std::string uri, std::string method, Headers headers,
                                            std::string body = {}) {
    auto deferral = std::make_shared<RecordedDeferral>();
    EXPECT_TRUE(request_) << "no interception";
    if (request_) request_({std::move(uri), std::move(method), std::move(headers), {body.begin(), body.end()}}, deferral);
    return deferral;
  }
  // Unlike request, this assumes on_web_message was already subscribed.
  void message(std::string text, std::string source) { message_(std::move(text), std::move(source)); }
  NewWindowRequest new_window(std::string uri) {
    NewWindowRequest r{std::move(uri)};
    new_window_(r);
    return r;
  }
  DownloadStart download(std::string uri, std::filesystem::path proposed) {
    DownloadStart d{std::move(uri), std::move(proposed)};
    download_(d);
    return d;
  }
  NavigationStart navigation(std::string uri) {
    NavigationStart n{std::move(uri)};
    // Without a handler the navigation comes back unchanged, so it is not cancelled.
    if (navigation_) navigation_(n);
    return n;
  }

 private:
  // Records a flag as name=1 or name=0.
  void setting(const char* name, bool on) { calls.push_back(std::string(name) + "=" + (on ? "1" : "0")); }
  RequestHandler request_;
  std::function<void(std::string, std::string)> message_;
  std::function<void(NavigationStart&)> navigation_;
  std::function<void(NewWindowRequest&)> new_window_;
  std::function<void(DownloadStart&)> download_;
  std::function<void(bool)> focus_;
};

// Runs the thread's message loop until `done` holds or the time is up.
template <class F>
bool pump_until(F done, std::chrono::milliseconds limit = 5s) {
  // A steady clock, so changes to the wall clock cannot stretch or cut the limit.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // done is checked before the deadline, so work that is already finished returns true at once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Yields briefly instead of spinning while nothing is queued.
    Sleep(1);
  }
  return true;
}

// Stands in for admission: refuses every call from a remote page with the
// refusal text, and drops a call with a wrong key.
struct Admission {
  // Twenty characters, the same length as the wrong key used later.
  std::string key = "0123456789abcdefghij";
  std::vector<CallRecord> calls;
  AdmitCall admit() {
    return [this](CallRecord call, ReplySink reply) {
      calls.push_back(call);
      // With the wrong key the reply is never used, so the request stays open.
      if (call.invoke_key != key) return;
      // The reply is consumed by the move, so the refusal is its single answer.
      std::move(reply).refuse("Command " + call.command + " not allowed by ACL");
    };
  }
};

// The webview and queue are declared before the engine because its initializer passes them in;
// fatal comes before it too, since the engine's error handler appends to it.
struct Fixture {
  ScriptedWebview webview;
  MainThreadQueue queue;
  std::vector<std::exception_ptr> fatal;
  std::shared_ptr<WindowsEngine> engine = std::make_shared<WindowsEngine>(
      webview, queue, [this](std::exception_ptr e) { fatal.push_back(e); }, false);
  Admission admission;
  config::WindowDefinition main = config::make_main_window("https://auth.velqoran.de/");

  // Kept apart from construction so a test can register handlers on the bare engine instead.
  void set_up() {
    // Serves the embedded asset table for the page's origin.
    auto server = std::make_shared<const assets::LocalContentServer>(assets::embedded_asset_table(),
                                                                     "https://auth.velqoran.de");
    setup_webview(engine, main, WebviewWiring{admission.key, admission.admit(), server});
  }
};

// Headers of a well-formed IPC POST, with callback 11 and error 12; only the key varies.
Headers ipc_headers(const std::string& key) {
  return {{"Content-Type", "application/json"},
          {"Origin", "https://auth.velqoran.de"},
          {std::string(kCallbackHeader), "11"},
          {std::string(kErrorHeader), "12"},
          {std::string(kInvokeKeyHeader), key}};
}

TEST(WindowsEngine, SetUpAsksTheEngineForTheMainWindowsWebview) {
  Fixture f;
  f.set_up();
  // The first five calls are the subscriptions made in the engine's constructor, ahead of
  // everything setup_webview does.
  std::vector<std::string> subscriptions(f.webview.calls.begin(), f.webview.calls.begin() + 5);
  EXPECT_EQ(subscriptions, (std::vector<std::string>{"on_request", "on_navigation_start", "on_new_window",
                                                     "on_download_start", "on_focus"}))
      << "subscribed when the engine is made, so that the defaults hold before any handler is set";
  std::vector<std::string> settings(f.webview.calls.begin() + 5, f.webview.calls.begin() + 15);
  EXPECT_EQ(settings, (std::vector<std::string>{"status_bar=0", "default_context_menus=1", "zoom_control=0",
                                                "developer_tools=0", "scripts=1", "browser_accelerator_keys=1",
                                                "general_autofill=1", "pinch_zoom=0", "swipe_navigation=0",
                                                "non_client_region_support=1"}));
  ASSERT_FALSE(f.webview.scripts.empty());
  EXPECT_EQ(f.webview.scripts[0],
            "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
            "window.chrome.webview.postMessage(s) }) });\n");
  // http filters, because this engine was built with the https setting off.
  EXPECT_EQ(f.webview.filters, (std::vector<std::string>{"http://mirel.*", "http://ipc.*"}));
  std::vector<std::string> rest;
  // Script markers are skipped because only the first script's text is pinned, not how many
  // follow.
  for (auto c = f.webview.calls.begin() + 15; c != f.webview.calls.end(); ++c)
    if (*c != "script") rest.push_back(*c);
  // Navigation comes last, after the message handler, filters and drop setting are in place.
  EXPECT_EQ(rest, (std::vector<std::string>{"on_web_message", "filter http://mirel.*", "filter http://ipc.*",
                                            "external_drop=0", "navigate https://auth.velqoran.de/"}));
}

// A host that does nothing, so an App can be built without any window or message loop.
class NoHost final : public Host {
 public:
  int run(const std::function<void()>&) override { return 0; }
  void create_window(App&, const config::WindowDefinition&) override {}
  void request_exit(int) override {}
};

// Unlike the Fixture, this uses the program's own wiring from make_wiring, and its admission
// refuses with the same text.
TEST(WindowsEngine, TheProgramsOwnAdmissionRefusesAnInterceptedCall) {
  ScriptedWebview webview;
  MainThreadQueue queue;
  auto engine = std::make_shared<WindowsEngine>(webview, queue, nullptr, false);
  App app{Builder::with_defaults(),
          config::build_context(assets::embedded_asset_table(), nullptr, {"https://auth.velqoran.de/"}),
          std::make_unique<NoHost>()};
  const auto& main = app.context().configuration.app.windows.at(0);
  setup_webview(engine, main, make_wiring(app, main));

  // %3A and %7C are the percent-encoded ':' and '|', so admission sees the command
  // plugin:window|set_title.
  auto deferral = webview.request("http://ipc.localhost/plugin%3Awindow%7Cset_title", "POST",
                                  ipc_headers(app.invoke_key()), R"({"title":"x"})");
  ASSERT_TRUE(pump_until([&] { return deferral->response.has_value(); }));
  EXPECT_EQ(deferral->response->status, 200);
  // A refusal keeps status 200 and is marked only by the response header.
  EXPECT_NE(deferral->response->header_lines.find("mirel-response: error"), std::string::npos);
  EXPECT_EQ(std::string(deferral->response->body.begin(), deferral->response->body.end()),
            R"("Command plugin:window|set_title not allowed by ACL")");

  // A wrong key reaches admission and is never answered.
  auto dropped = webview.request("http://ipc.localhost/plugin%3Awindow%7Cset_title", "POST",
                                 ipc_headers("00000000000000000000"), "{}");
  // 200 ms is long enough to show that no answer comes; pump_until returns false on timeout.
  EXPECT_FALSE(pump_until([&] { return dropped->response.has_value(); }, 200ms));
}

// With the https setting on, the filter takes the https form, and an intercepted address is
// rewritten to the scheme form, including copies inside its query. Registering the same scheme
// again throws EngineError.
TEST(WindowsEngine, HttpsSchemeSettingFiltersAndRewritesTheHttpsForm) {
  ScriptedWebview webview;
  MainThreadQueue queue;
  WindowsEngine engine(webview, queue, nullptr, true);
  std::string seen;
  engine.register_scheme("ipc", [&](SchemeRequest r, SchemeResponder) { seen = r.url; });
  EXPECT_EQ(webview.filters, std::vector<std::string>{"https://ipc.*"});
  webview.request("https://ipc.localhost/cmd?x=https://ipc.localhost", "GET", {});
  EXPECT_EQ(seen, "ipc://localhost/cmd?x=ipc://localhost");
  EXPECT_THROW(engine.register_scheme("ipc", nullptr), EngineError);
}

// An address is rewritten only when its form matches the setting: an https address under the http
// setting passes through unchanged.
TEST(WindowsEngine, AddressesReachTheHandlerInTheSchemesOwnForm) {
  struct Case {
    const char* address;
    const char* name;
    bool https;
    const char* expected;
  } cases[] = {
      {"http://mirel.localhost/index.html", "mirel", false, "mirel://localhost/index.html"},
      {"http://ipc.localhost/plugin%3Awindow%7Cset_title", "ipc", false, "ipc://localhost/plugin%3Awindow%7Cset_title"},
      {"http://mirel.localhost/a?b=http://mirel.localhost/c", "mirel", false, "mirel://localhost/a?b=mirel://localhost/c"},
      {"https://mirel.localhost/", "mirel", false, "https://mirel.localhost/"},
      {"https://mirel.localhost/", "mirel", true, "mirel://localhost/"},
  };
  for (const auto& c : cases) EXPECT_EQ(scheme_form(c.address, c.name, c.https), c.expected) << c.address;
}

TEST(WindowsEngine, AnInterceptedIpcRequestIsRefusedThroughTheDeferral) {
  Fixture f;
  f.set_up();
  auto deferral = f.webview.request("http://ipc.localhost/plugin%3Awindow%7Cset_title", "POST",
                                    ipc_headers(f.admission.key), R"({"title":"x"})");
  // Admission already ran inside request(), before any message was pumped.
  ASSERT_EQ(f.admission.calls.size(), 1u);
  const CallRecord& call = f.admission.calls[0];
  EXPECT_EQ(call.command, "plugin:window|set_title");
  // page_url is the page that made the call, not the ipc address.
  EXPECT_EQ(call.page_url.href(), "https://auth.velqoran.de/");
  EXPECT_EQ(call.payload, Payload(nlohmann::json{{"title", "x"}}));
  EXPECT_EQ(call.webview_label, "main");
  EXPECT_EQ(call.window_label, "main");

  EXPECT_FALSE(deferral->response) << "the answer goes back through the main thread's loop";
  ASSERT_TRUE(pump_until([&] { return deferral->response.has_value(); }));
  // The deferral was completed by the pumped loop on the test's thread.
  EXPECT_EQ(deferral->thread, GetCurrentThreadId());
  EXPECT_EQ(deferral->response->status, 200);
  EXPECT_EQ(deferral->response->reason, "OK");
  // Header names are lower case, and Mirel-Response is exposed so that page scripts from any
  // origin can read it.
  EXPECT_EQ(deferral->response->header_lines,
            "content-type: application/json\r\nmirel-response: error\r\naccess-control-allow-origin: *\r\n"
            "access-control-expose-headers: Mirel-Response");
  std::string body(deferral->response->body.begin(), deferral->response->body.end());
  EXPECT_EQ(body, R"("Command plugin:window|set_title not allowed by ACL")");
  EXPECT_TRUE(f.fatal.empty());
}

// Transport cases: OPTIONS gets an empty 200, GET gets 405, a POST without the callback header
// gets 500, and a wrong key gets no answer at all.
TEST(WindowsEngine, TransportAnswersAndDroppedCalls) {
  Fixture f;
  f.set_up();
  struct Case {
    const char* name;
    const char* method;
    Headers headers;
    std::optional<int> status;  // absent: no answer at all
    std::string body;
  } cases[] = {
      {"preflight", "OPTIONS", {}, 200, ""},
      {"GET", "GET", {}, 405, "only POST and OPTIONS are allowed"},
      {"no callback header", "POST",
       {{"Content-Type", "application/json"}, {"Origin", "https://auth.velqoran.de"},
        {std::string(kInvokeKeyHeader), f.admission.key}},
       500, "missing " + std::string(kCallbackHeader) + " header"},
      {"wrong invoke key", "POST", ipc_headers("not the key"), std::nullopt, ""},
  };
  for (auto& c : cases) {
    // All cases share one fixture, so they go through the same engine and admission.
    auto deferral = f.webview.request("http://ipc.localhost/cmd", c.method, c.headers);
    // A dropped call is never answered: look for a little while only.
    pump_until([&] { return deferral->response.has_value(); }, c.status ? 5000ms : 200ms);
    if (!c.status) {
      EXPECT_FALSE(deferral->response) << c.name << ": the request stays open";
      continue;
    }
    ASSERT_TRUE(deferral->response) << c.name;
    EXPECT_EQ(deferral->response->status, *c.status) << c.name;
    EXPECT_EQ(std::string(deferral->response->body.begin(), deferral->response->body.end()), c.body) << c.name;
    // Walks the CRLF-separated header lines; the last line has no trailing CRLF, so find gives
    // npos and the loop stops after checking it.
    for (std::size_t line = 0; line < deferral->response->header_lines.size();) {
      auto end = deferral->response->header_lines.find("\r\n", line);
      auto text = deferral->response->header_lines.substr(line, end - line);
      auto name = text.substr(0, text.find(':'));
      // Each header name must be free of capital letters.
      EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << c.name << ": " << text;
      if (end == std::string::npos) break;
      line = end + 2;
    }
  }
}

// Local content is read by worker threads, yet the deferral must still complete on the test's
// thread.
TEST(WindowsEngine, LocalContentComesBackFromTheWorkersOnTheMainThread) {
  Fixture f;
  f.set_up();
  auto deferral = f.webview.request("http://mirel.localhost/any/path", "GET", {});
  ASSERT_TRUE(pump_until([&] { return deferral->response.has_value(); }));
  EXPECT_EQ(deferral->thread, GetCurrentThreadId());
  EXPECT_EQ(deferral->response->status, 200);
  // Local content allows only the configured origin, while IPC answers allow any origin.
  EXPECT_EQ(deferral->response->header_lines,
            "access-control-allow-origin: https://auth.velqoran.de\r\ncontent-type: text/html");
  auto page = assets::embedded_asset_table().get("/index.html");
  ASSERT_TRUE(page);
  // An unknown path gets the bytes of the index page.
  EXPECT_EQ(deferral->response->body, *page);
}

// A posted message has no deferral, so its answer is a script run in the page that calls
// runCallback with the error id, 22, and the refusal text.
TEST(WindowsEngine, APostedMessageIsAnsweredByAScriptInThePage) {
  Fixture f;
  f.set_up();
  nlohmann::json message = {{"command", "plugin:window|close"},
                            {"callback", 21},
                            {"error", 22},
                            {"payload", nlohmann::json::object()},
                            {std::string(kInvokeKeyField), f.admission.key}};
  // The source URL is what admission sees as page_url.
  f.webview.message(message.dump(), "https://auth.velqoran.de/");
  ASSERT_EQ(f.admission.calls.size(), 1u);
  EXPECT_EQ(f.admission.calls[0].page_url.href(), "https://auth.velqoran.de/");
  ASSERT_EQ(f.webview.executed.size(), 1u);
  EXPECT_NE(f.webview.executed[0].find("runCallback(22, \"Command plugin:window|close not allowed by ACL\")"),
            std::string::npos)
      << f.webview.executed[0];

  // Text that is not JSON gives no call ids to answer, so the page gets a console.error script
  // instead.
  f.webview.message("not json", "https://auth.velqoran.de/");
  ASSERT_EQ(f.webview.executed.size(), 2u);
  EXPECT_EQ(f.webview.executed[1].rfind("console.error(\"", 0), 0u) << f.webview.executed[1];
}

TEST(WindowsEngine, NewWindowsDownloadsNavigationAndFocus) {
  Fixture f;
  f.set_up();
  // With no handler set, the defaults apply: a new window is marked handled and nothing opens.
  auto popup = f.webview.new_window("https://elsewhere.example/");
  EXPECT_TRUE(popup.handled) << "handled with no window: nothing opens";

  auto saved = f.webview.download("https://auth.velqoran.de/file.pdf", "C:\\Users\\u\\Downloads\\file.pdf");
  // By default a download goes ahead at the proposed path.
  EXPECT_TRUE(saved.handled);
  EXPECT_FALSE(saved.cancel);
  EXPECT_EQ(saved.result_path, std::filesystem::path("C:\\Users\\u\\Downloads\\file.pdf"));

  EXPECT_FALSE(f.webview.navigation("https://elsewhere.example/").cancel);

  // A download handler that returns nullopt cancels the download.
  f.engine->set_download_handler([](const std::string&, const std::filesystem::path&) { return std::nullopt; });
  EXPECT_TRUE(f.webview.download("https://auth.velqoran.de/x", "C:\\x").cancel);
  f.engine->set_navigation_handler([](const std::string& url) { return url.rfind("https://auth.", 0) == 0; });
  EXPECT_TRUE(f.webview.navigation("https://elsewhere.example/").cancel);
  EXPECT_FALSE(f.webview.navigation("https://auth.velqoran.de/next").cancel);

  ScriptedWebview refusing;
  refusing.refuse_focus = true;
  MainThreadQueue queue;
  // A second engine over a webview that refuses focus, so set_focus_handler reports false instead
  // of throwing.
  WindowsEngine engine(refusing, queue, nullptr, false);
  EXPECT_FALSE(engine.set_focus_handler([](bool) {}));
}

TEST(WindowsEngine, AHandlerThatThrowsStopsAtTheCallbackBoundary) {
  // set_up is not called, so only these two handlers are in place.
  Fixture f;
  f.engine->register_scheme("mirel", [](SchemeRequest, SchemeResponder) { throw std::runtime_error("handler failed"); });
  f.engine->set_new_window_handler([](const std::string&) { throw std::runtime_error("new window failed"); });
  f.webview.request("http://mirel.localhost/", "GET", {});
  auto popup = f.webview.new_window("https://x.example/");
  EXPECT_TRUE(popup.handled);
  // Each exception is caught at its callback and handed to the fatal handler in order, and the new
  // window is still marked handled.
  ASSERT_EQ(f.fatal.size(), 2u);
  EXPECT_THROW(std::rethrow_exception(f.fatal[0]), std::runtime_error);
}

TEST(WindowsEngine, AnAnswerFromAnotherThreadIsHandedOverOnTheMainThread) {
  ScriptedWebview webview;
  MainThreadQueue queue;
  WindowsEngine engine(webview, queue, nullptr, false);
  std::thread worker;
  engine.register_scheme("mirel", [&](SchemeRequest, SchemeResponder responder) {
    // The responder is copied into another thread, and respond queues the answer rather than
    // completing the request there.
    worker = std::thread([responder] { responder.respond(SchemeResponse{204, "No Content", {{"X-A", "1"}}, {}}); });
  });
  auto deferral = webview.request("http://mirel.localhost/", "GET", {});
  // After the join respond has returned, but the deferral stays empty until the loop below runs.
  worker.join();
  ASSERT_TRUE(pump_until([&] { return deferral->response.has_value(); }));
  EXPECT_EQ(deferral->thread, GetCurrentThreadId());
  EXPECT_EQ(deferral->response->status, 204);
  // The header name X-A comes out lower-cased as x-a.
  EXPECT_EQ(deferral->response->header_lines, "x-a: 1");
}

}  // namespace
}  // namespace mirel::host::win32
