/*
 * Drives LocalContentServer against two embedded asset tables: the shipped one, in which every
 * path ends at the fallback page, and a small fixture. It checks status, reason, headers and body
 * per address, the order of extra and fixed headers, and the debug and error records of each
 * lookup. It also covers a damaged compressed entry and the asynchronous handle path. LogCapture
 * replaces the global log sink for its lifetime, so a test creates it before the requests and
 * reads it before it is destroyed.
 */
#include "assets/local_content.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "tables.h"

namespace mirel::assets {
namespace {

using testing::kFallbackPage;
using testing::text;

// Passed to the servers and expected back verbatim in access-control-allow-origin.
constexpr std::string_view kOrigin = "https://auth.velqoran.de";

// Collects log records while alive.
class LogCapture {
 public:
  // The sink captures this, so the capture must outlive every record; the lock is needed because
  // workers may log from other threads.
  LogCapture() {
    log::set_sink([this](log::Level level, std::string_view m) {
      std::lock_guard lock(mutex_);
      records_.push_back({level, std::string(m)});
    });
  }
  // Installing an empty sink stops the log from calling into a destroyed object.
  ~LogCapture() { log::set_sink({}); }
  // Returns a copy taken under the lock, so the caller can read while workers still append.
  std::vector<std::pair<log::Level, std::string>> records() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<log::Level, std::string>> records_;
};

// Whole header vectors are compared, so the lowercase names and the origin-then-type order are
// part of what is checked.
std::vector<Header> page_headers(std::string_view type) {
  return {{"access-control-allow-origin", std::string(kOrigin)}, {"content-type", std::string(type)}};
}
// Failures answer with a plain-text body.
const std::vector<Header> kErrorHeaders = page_headers("text/plain");

TEST(LocalContent, AnswersEveryAddressAsThePageDescribes) {
  const std::string page(kFallbackPage);
  const std::string fixture_page = "<!DOCTYPE html><p>caf\xEF\xBF\xBD \xE2\x82\xAC</p>\n";  // invalid byte replaced
  const std::string docs = "<html><body>docs</body></html>\n";
  const std::string css = "body { color: #5865f2; }\n";
  const std::string fffd = "\xEF\xBF\xBD";

  // In the shipped table every row serves the fallback page. The type is image/svg+xml only when
  // the requested path ends in lowercase .svg, even before a trailing slash or a query. A .svg
  // after a fragment, an uppercase .SVG, another host or the http form all give text/html.
  struct Row {
    bool dist;  // the shipped table, or the three-file fixture without index.html
    // The path is percent-decoded once, %2F and %5C act as separators, extra slashes do not change
    // the match, and query and fragment are dropped; the fixture then finds page via page.html and
    // docs via docs/index.html.
    std::string url;
    // A miss gives 500 and a text/plain body naming the path without its leading slash. The path
    // is not normalised, invalid bytes become the replacement sequence and a lone % stays. An
    // empty path or a host other than localhost is reported as index.html.
    int status;
    std::vector<Header> headers;
    std::string body;
  } rows[] = {
      // The shipped table: every path ends at the fallback page.
      {true, "mirel://localhost", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/index.html", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/index.html?x=1&y=/z.svg", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/index.html#top?.svg", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/index.html/", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/assets/app.js", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/style.css", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/logo.svg", 200, page_headers("image/svg+xml"), page},
      {true, "mirel://localhost/img/logo.svg/", 200, page_headers("image/svg+xml"), page},
      {true, "mirel://localhost/logo.SVG", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/logo.svg?v=1", 200, page_headers("image/svg+xml"), page},
      {true, "mirel://localhost/%2e%2e/%2E%2E/etc/passwd", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/../index.html", 200, page_headers("text/html"), page},
      {true, "mirel://localhost/%FF%C3", 200, page_headers("text/html"), page},
      {true, "mirel://example.com/logo.svg", 200, page_headers("text/html"), page},
      {true, "http://mirel.localhost/logo.svg", 200, page_headers("text/html"), page},

      // The fixture shows which attempt matched, and what a miss answers.
      {false, "mirel://localhost/page.html", 200, page_headers("text/html"), fixture_page},
      {false, "mirel://localhost/page", 200, page_headers("text/html"), fixture_page},
      {false, "mirel://localhost/page/", 200, page_headers("text/html"), fixture_page},
      {false, "mirel://localhost/docs", 200, page_headers("text/html"), docs},
      {false, "mirel://localhost/docs%2Findex.html", 200, page_headers("text/html"), docs},
      {false, "mirel://localhost/docs%5Cindex.html", 200, page_headers("text/html"), docs},
      {false, "mirel://localhost//docs//", 200, page_headers("text/html"), docs},
      {false, "mirel://localhost/style.css", 200, page_headers("text/css"), css},
      {false, "mirel://localhost/style%2Ecss?x", 200, page_headers("text/css"), css},
      {false, "mirel://localhost/page.svg", 500, kErrorHeaders, "asset not found: page.svg"},
      {false, "mirel://localhost", 500, kErrorHeaders, "asset not found: index.html"},
      {false, "mirel://localhost/", 500, kErrorHeaders, "asset not found: index.html"},
      {false, "mirel://other/page.html", 500, kErrorHeaders, "asset not found: index.html"},
      {false, "mirel://localhost/app.js", 500, kErrorHeaders, "asset not found: app.js"},
      {false, "mirel://localhost/docs/../page.html", 500, kErrorHeaders, "asset not found: docs/../page.html"},
      {false, "mirel://localhost/%FFx%E2%82", 500, kErrorHeaders, "asset not found: " + fffd + "x" + fffd},
      {false, "mirel://localhost/100%", 500, kErrorHeaders, "asset not found: 100%"},
  };

  const LocalContentServer dist(dist_asset_table(), std::string(kOrigin));
  const LocalContentServer fixture(fixture_asset_table(), std::string(kOrigin));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.url);
    // Method, headers and body play no part in the answer.
    for (const char* method : {"GET", "POST"}) {
      // Range, If-None-Match, the method and the body differ from plain GET yet must not change
      // the answer.
      Request request{r.url, method, {{"Range", "bytes=0-3"}, {"If-None-Match", "\"x\""}}, {'a', 'b'}};
      Response got = (r.dist ? dist : fixture).respond(request);
      EXPECT_EQ(got.status, r.status);
      // The reason phrase follows from the status alone.
      EXPECT_EQ(got.reason, r.status == 200 ? "OK" : "Internal Server Error");
      EXPECT_EQ(got.headers, r.headers);
      EXPECT_EQ(text(got.body), r.body);
    }
  }
}

// Extra constructor headers get lowercased names and come before origin and content type, on
// success and error alike; the origin string, even "null", is echoed unchanged.
TEST(LocalContent, ExtraHeadersComeFirstAndTheOriginIsTheWebviewsOwn) {
  const LocalContentServer server(dist_asset_table(), "null", {{"X-Frame-Options", "DENY"}});
  const std::vector<Header> expected = {
      {"x-frame-options", "DENY"}, {"access-control-allow-origin", "null"}, {"content-type", "text/html"}};
  EXPECT_EQ(server.respond({"mirel://localhost/", "GET", {}, {}}).headers, expected);

  const LocalContentServer missing(fixture_asset_table(), "http://mirel.localhost", {{"X-Frame-Options", "DENY"}});
  const std::vector<Header> expected_error = {{"x-frame-options", "DENY"},
                                              {"access-control-allow-origin", "http://mirel.localhost"},
                                              {"content-type", "text/plain"}};
  EXPECT_EQ(missing.respond({"mirel://localhost/x", "GET", {}, {}}).headers, expected_error);
}

// Each fallback step logs at debug level, naming the missed key and the next one. The shipped
// table reaches index.html on the fourth try without an error, the fixture finds docs on the
// third, and a full miss adds one error. A direct hit logs nothing.
TEST(LocalContent, RecordsEachMissAndTheFailure) {
  using L = log::Level;
  struct Row {
    bool dist;
    std::string url;
    std::vector<std::pair<L, std::string>> records;
  } rows[] = {
      {true, "mirel://localhost/index.html", {}},
      {true,
       "mirel://localhost/a.js",
       {{L::debug, "asset a.js not found; trying a.js.html"},
        {L::debug, "asset a.js.html not found; trying a.js/index.html"},
        {L::debug, "asset a.js/index.html not found; trying index.html"}}},
      {false, "mirel://localhost/docs", {{L::debug, "asset docs not found; trying docs.html"},
                                         {L::debug, "asset docs.html not found; trying docs/index.html"}}},
      {false,
       "mirel://localhost/x",
       {{L::debug, "asset x not found; trying x.html"},
        {L::debug, "asset x.html not found; trying x/index.html"},
        {L::debug, "asset x/index.html not found; trying index.html"},
        {L::error, "asset not found: x"}}},
  };
  for (const auto& r : rows) {
    // A fresh capture for each row keeps one row's records apart from the next.
    LogCapture capture;
    // The temporary server answers and is destroyed within the statement; the records are read
    // after respond returns.
    LocalContentServer(r.dist ? dist_asset_table() : fixture_asset_table(), "null").respond({r.url, "GET", {}, {}});
    EXPECT_EQ(capture.records(), r.records) << r.url;
  }
}

TEST(LocalContent, ADamagedEntryFallsThroughToTheNextAttempt) {
  // "/page.html" is stored damaged: "page" then misses its second attempt and
  // reaches the third, which the fixture also lacks.
  const AssetTable fixture = fixture_asset_table();
  // Entries are copied out so that one can be shortened; the original table is left as it was.
  std::vector<AssetEntry> entries(fixture.entries().begin(), fixture.entries().end());
  // Dropping the last two compressed bytes leaves page.html undecodable, which the server treats
  // like a missing key.
  for (auto& e : entries)
    if (e.key == "/page.html") e.compressed = e.compressed.first(e.compressed.size() - 2);
  // The rest of the table data is kept, and only the entry list is replaced.
  TableData data = fixture.data();
  data.assets = entries;
  const LocalContentServer server{AssetTable(data), "null"};

  LogCapture capture;
  Response r = server.respond({"mirel://localhost/page", "GET", {}, {}});
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(text(r.body), "asset not found: page");
  // Other entries still decode, so the damage stays confined to the one key.
  EXPECT_EQ(server.respond({"mirel://localhost/style.css", "GET", {}, {}}).status, 200);
}

// handle answers on a worker and passes the response to a callback. The test counts calls per
// request, notes whether any callback ran on the calling thread, and makes every eighth callback
// throw.
TEST(LocalContent, HandleAnswersEachRequestOnceOnAWorker) {
  const LocalContentServer server(dist_asset_table(), std::string(kOrigin));
  constexpr int kRequests = 64;
  std::mutex mutex;
  std::condition_variable done;
  std::vector<int> calls(kRequests, 0);
  std::vector<std::string> bodies(kRequests);
  std::atomic<bool> on_caller{false};
  int finished = 0;
  const auto caller = std::this_thread::get_id();

  {
    LogCapture capture;  // a throwing responder is logged, and nothing else happens
    for (int i = 0; i < kRequests; ++i) {
      // Odd requests ask for a numbered .svg and even ones for the root; both must get the
      // fallback page.
      std::string url = i % 2 ? "mirel://localhost/" + std::to_string(i) + ".svg" : "mirel://localhost/";
      server.handle({url, "GET", {}, {}}, [&, i](Response r) {
        // Atomic, since callbacks run concurrently.
        if (std::this_thread::get_id() == caller) on_caller = true;
        {
          std::lock_guard lock(mutex);
          ++calls[i];
          bodies[i] = text(r.body);
          ++finished;
          done.notify_all();  // under the lock: the test may return right after
        }
        // Throws after the counters are updated, so a throwing callback is still counted exactly
        // once.
        if (i % 8 == 0) throw std::runtime_error("responder failed");
      });
    }
    {
      std::unique_lock lock(mutex);
      // Thirty seconds bounds a hang; the predicate also covers spurious wakeups.
      ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return finished == kRequests; }));
    }
    // The sink must outlive the workers' last records.
    auto errors = [&] {
      std::vector<std::string> e;
      for (auto& [level, m] : capture.records())
        if (level == log::Level::error) e.push_back(m);
      return e;
    };
    // The error record is written after the callback has thrown, so it may lag behind `finished`;
    // polling waits up to 3000 × 10 ms for all 64 / 8 = 8 records.
    for (int wait = 0; wait < 3000 && errors().size() < kRequests / 8; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(errors(), std::vector<std::string>(kRequests / 8, "local content responder failed: responder failed"));
  }
  // Each request must be answered once, never on the caller's thread, and with the fallback page
  // whether or not it asked for .svg.
  EXPECT_FALSE(on_caller);
  for (int i = 0; i < kRequests; ++i) {
    EXPECT_EQ(calls[i], 1) << i;
    EXPECT_EQ(bodies[i], kFallbackPage) << i;
  }
}

}  // namespace
}  // namespace mirel::assets
