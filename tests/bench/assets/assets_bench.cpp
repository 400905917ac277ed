// Cost of one asset look-up (hash, comparison, Brotli decompression into a
// fresh buffer) and of whole local content answers, on the shipped table.

#include <benchmark/benchmark.h>

#include "assets/asset_table.h"
#include "assets/local_content.h"

namespace mirel::assets {
AssetTable dist_asset_table();
}

namespace {

using namespace mirel::assets;

void BM_LookUpFallbackPage(benchmark::State& state) {
  const AssetTable table = dist_asset_table();
  for (auto _ : state) {
    auto bytes = table.get("/index.html");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_LookUpFallbackPage);

void BM_LookUpMissingKey(benchmark::State& state) {
  const AssetTable table = dist_asset_table();
  for (auto _ : state) {
    auto bytes = table.get("/assets/app.js");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_LookUpMissingKey);

// The first attempt matches.
void BM_ServePage(benchmark::State& state) {
  const LocalContentServer server(dist_asset_table(), "https://auth.velqoran.de");
  const Request request{"mirel://localhost/index.html", "GET", {{"Accept", "text/html"}}, {}};
  for (auto _ : state) {
    Response r = server.respond(request);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ServePage);

// Three misses, then the fallback page.
void BM_ServeFallback(benchmark::State& state) {
  const LocalContentServer server(dist_asset_table(), "https://auth.velqoran.de");
  const Request request{"mirel://localhost/assets/app%20main.js?v=3", "GET", {}, {}};
  for (auto _ : state) {
    Response r = server.respond(request);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ServeFallback);

}  // namespace
