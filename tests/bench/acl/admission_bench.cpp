// Cost of admitting one bridge call that the empty table refuses: the path
// every command of the service's pages takes.

#include <benchmark/benchmark.h>

#include <optional>

#include "acl/admission.h"

namespace mirel::acl {
namespace {

constexpr const char* kKey = "0123456789abcdefghij";

void refused_call(benchmark::State& state, const char* page) {
  // An empty grant table refuses every command, which is the path being measured.
  Authority authority(build_catalogue(), GrantTable{});
  PluginTable plugins;
  add_core_plugins(plugins);
  AdmissionContext context{authority, plugins, no_commands, kKey,
                           make_origin_rules("mirel", LocalBaseForm::http_localhost, {"mirel", "ipc"}), nullptr};
  Call prototype;
  prototype.command = "plugin:window|set_title";
  prototype.callback = 1;
  prototype.error = 2;
  prototype.payload = nlohmann::json{{"value", "Mirel Auth"}};
  prototype.headers = {{"Content-Type", "application/json"}, {"Mirel-Invoke-Key", kKey}};
  prototype.invoke_key = kKey;
  prototype.page_url = url::parse(page).value();
  prototype.webview_label = "main";
  prototype.window_label = "main";

  int refusals = 0;
  // Each iteration copies the prototype into admit, so the copy's cost is part of the measurement.
  for (auto _ : state) {
    // The copy stands for the transport building the record.
    admit(context, prototype, ReplyChannel([&refusals](std::optional<Reply> r) {
            // Counts error replies; any other reply, or none, leaves the count short.
            refusals += r && r->status == Reply::Status::error;
          }));
  }
  // Fewer refusals than iterations marks the run as failed instead of reporting a time.
  if (refusals != static_cast<int>(state.iterations())) state.SkipWithError("a call was not refused");
  state.SetItemsProcessed(state.iterations());
}

// The two cases differ only in the page address: a remote origin, and the local http form over
// localhost that make_origin_rules was given.
void BM_AdmitRefusedCall_Remote(benchmark::State& state) { refused_call(state, "https://auth.velqoran.de/"); }
void BM_AdmitRefusedCall_Local(benchmark::State& state) { refused_call(state, "http://mirel.localhost/"); }

BENCHMARK(BM_AdmitRefusedCall_Remote);
BENCHMARK(BM_AdmitRefusedCall_Local);

}  // namespace
}  // namespace mirel::acl
