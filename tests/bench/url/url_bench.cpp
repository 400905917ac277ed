// Parsing the URLs a page typically hands the program.
#include <benchmark/benchmark.h>

#include <string>

#include "base/url.h"

namespace {

void parse_input(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    auto u = mirel::url::parse(input);
    benchmark::DoNotOptimize(u);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void BM_ServiceAddress(benchmark::State& state) { parse_input(state, "https://auth.velqoran.de/"); }

void BM_LongQuery(benchmark::State& state) {
  parse_input(state,
              "https://auth.velqoran.de/oauth2/authorize?response_type=code&client_id=mirel-desktop-7f3a9c"
              "&redirect_uri=https%3A%2F%2Fauth.velqoran.de%2Fcallback%2Fdesktop&scope=openid%20profile%20email"
              "%20offline_access&state=af0ifjsldkj-3k4j5h6g7f8d9s0a1q2w3e4r5t6y7u8i9o0p&nonce=n-0S6_WzA2Mj"
              "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"
              "&ui_locales=de-DE%20en&prompt=login#section-2");
}

void BM_IdnHost(benchmark::State& state) { parse_input(state, "https://b\xC3\xBC" "cher.velqoran.example/anmelden"); }

void BM_RelativeToService(benchmark::State& state) {
  auto base = mirel::url::parse("https://auth.velqoran.de/login/start");
  const std::string input = "../assets/app.js?v=3";
  for (auto _ : state) {
    auto u = mirel::url::parse(input, &*base);
    benchmark::DoNotOptimize(u);
  }
}

void BM_Origin(benchmark::State& state) {
  auto u = mirel::url::parse("https://auth.velqoran.de:443/login?x=1");
  for (auto _ : state) {
    auto o = u->origin();
    benchmark::DoNotOptimize(o);
  }
}

}  // namespace

BENCHMARK(BM_ServiceAddress);
BENCHMARK(BM_LongQuery);
BENCHMARK(BM_IdnHost);
BENCHMARK(BM_RelativeToService);
BENCHMARK(BM_Origin);
