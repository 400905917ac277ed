// The bridge's own cost: rendering the page scripts once per webview at
// start-up, and reading one call on either transport.
#include <benchmark/benchmark.h>

#include "host/bridge_scripts.h"
#include "host/ipc_scheme.h"
#include "host/post_message.h"

namespace mirel::host {
namespace {

// Renders with only the invoke key set and every other option at its default.
void RenderBridgeScripts(benchmark::State& state) {
  BridgeScriptOptions options;
  options.invoke_key = "rPq-4zZ!a0:8>b%m2[Xe";
  for (auto _ : state) benchmark::DoNotOptimize(render_bridge_scripts(options));
}
BENCHMARK(RenderBridgeScripts);

void IpcSchemeCall(benchmark::State& state) {
  const std::string body = R"({"title":"a window title","options":{"a":[1,2,3],"b":true}})";
  // The command travels percent-encoded in the path, and the callback and error ids in headers, as
  // the ipc transport reads them.
  const SchemeRequest request{"ipc://localhost/plugin%3Awindow%7Cset_title",
                              "POST",
                              {{"Content-Type", "application/json"},
                               {"Mirel-Invoke-Key", "rPq-4zZ!a0:8>b%m2[Xe"},
                               {"Origin", "https://auth.velqoran.de"},
                               {"Mirel-Callback", "12"},
                               {"Mirel-Error", "13"}},
                              Bytes(body.begin(), body.end())};
  // Every call resolves to the webview and window labelled main.
  const FindWebview find = [] { return std::optional<WebviewLabels>(WebviewLabels{"main", "main"}); };
  // Admission refuses each call, so every iteration also builds the refusal reply.
  const AdmitCall admit = [](CallRecord call, ReplySink sink) {
    std::move(sink).refuse("Command " + call.command + " not allowed by ACL");
  };
  for (auto _ : state) {
    // The responder only keeps the answer from being optimized away.
    handle_ipc_request(request, SchemeResponder([](SchemeResponse r) { benchmark::DoNotOptimize(r); }), find, admit);
  }
}
BENCHMARK(IpcSchemeCall);

void PostMessageCall(benchmark::State& state) {
  // The post-message transport carries command, ids, payload and invoke key together in one JSON
  // text.
  const std::string text =
      R"({"command":"plugin:window|set_title","callback":12,"error":13,)"
      R"("payload":{"title":"a window title","options":{"a":[1,2,3],"b":true}},)"
      R"("options":{"headers":{},"blocked":true},"__MIREL_INVOKE_KEY__":"rPq-4zZ!a0:8>b%m2[Xe"})";
  const AdmitCall admit = [](CallRecord call, ReplySink sink) {
    std::move(sink).refuse("Command " + call.command + " not allowed by ACL");
  };
  // Receives each script string handle_post_message passes to it and discards it.
  const std::function<void(std::string)> run = [](std::string script) { benchmark::DoNotOptimize(script); };
  for (auto _ : state) handle_post_message(text, "https://auth.velqoran.de/", {"main", "main"}, admit, run);
}
BENCHMARK(PostMessageCall);

}  // namespace
}  // namespace mirel::host
