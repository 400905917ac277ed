/*
 * Answers requests of the local content scheme from the asset table. One immutable State holds the
 * table, the origin for the access-control header and the extra headers. Each queued job shares
 * it, which keeps it alive while the job runs. respond turns the address into a path, tries a
 * fixed list of keys through look_up, and builds a 200 answer or, through failure, a 500 one.
 * handle runs respond on the worker pool.
 */
#include "assets/local_content.h"

#include <cctype>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "assets/mime.h"
#include "assets/scheme.h"
#include "base/log.h"
#include "base/percent.h"
#include "base/utf8.h"
#include "base/worker_pool.h"

namespace mirel::assets {

struct LocalContentServer::State {
  AssetTable table;
  std::string window_origin;
  std::vector<Header> extra_headers;
};

namespace {

struct AssetAnswer {
  std::vector<std::uint8_t> bytes;
  std::string_view mime_type;
};

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The part of the address after "mirel://localhost", without query or
// fragment; empty for any other host.
std::string_view path_of(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  static const std::string prefix = std::string(kSchemeName) + "://localhost";
  if (url.substr(0, prefix.size()) != prefix) return {};
  return url.substr(prefix.size());
}

std::string requested_path(std::string_view path) {
  // One trailing "/" goes, then percent-decoding and lossy UTF-8 decoding, then one leading "/".
  // So "/docs/" becomes "docs", and "/" or an empty path becomes "index.html".
  if (ends_with(path, "/")) path.remove_suffix(1);
  std::string decoded = utf8_decode_lossy(percent_decode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

// Nothing when no attempt exists; the caller answers with the error text.
std::optional<AssetAnswer> look_up(const AssetTable& table, const std::string& path) {
  // For "docs" the keys tried are "docs", "docs.html", "docs/index.html" and finally "index.html";
  // the first one that decompresses wins.
  const std::string attempts[] = {path, path + ".html", path + "/index.html", "index.html"};
  for (std::size_t i = 0; i < std::size(attempts); ++i) {
    std::string key = asset_key(attempts[i]);
    auto bytes = table.get(key);
    if (!bytes) {
      // The debug text is built only when logging is on and another attempt follows.
      if (i + 1 < std::size(attempts) && log::enabled())
        log::debug("asset " + attempts[i] + " not found; trying " + attempts[i + 1]);
      continue;
    }
    // HTML bodies pass through lossy UTF-8 decoding and are replaced only when that changed them.
    if (ends_with(key, ".html")) {
      std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      std::string valid = utf8_decode_lossy(text);
      if (valid != text) bytes->assign(valid.begin(), valid.end());
    }
    auto type = mime_type(path, key, *bytes);
    return AssetAnswer{std::move(*bytes), type};
  }
  return std::nullopt;
}

Response failure(const std::string& window_origin, const std::vector<Header>& extra, std::string_view text) {
  log::error(text);
  Response r;
  r.status = 500;
  r.reason = "Internal Server Error";
  r.headers = extra;
  r.headers.push_back({"access-control-allow-origin", window_origin});
  r.headers.push_back({"content-type", "text/plain"});
  r.body.assign(text.begin(), text.end());
  return r;
}

}  // namespace

LocalContentServer::LocalContentServer(AssetTable table, std::string window_origin,
                                       std::vector<Header> extra_headers) {
  // Names are lowered here so every Response keeps lower-case header names.
  for (auto& h : extra_headers) h.name = lower(std::move(h.name));
  state_ = std::make_shared<const State>(State{table, std::move(window_origin), std::move(extra_headers)});
}

Response LocalContentServer::respond(const Request& request) const noexcept { return respond(*state_, request); }

Response LocalContentServer::respond(const State& s, const Request& request) noexcept {
  // Every exception becomes a 500 answer, which keeps the noexcept promise.
  try {
    std::string path = requested_path(path_of(request.url));
    auto asset = look_up(s.table, path);
    if (!asset) return failure(s.window_origin, s.extra_headers, "asset not found: " + path);
    Response r;
    r.status = 200;
    r.reason = "OK";
    r.headers = s.extra_headers;
    r.headers.push_back({"access-control-allow-origin", s.window_origin});
    r.headers.push_back({"content-type", std::string(asset->mime_type)});
    r.body = std::move(asset->bytes);
    return r;
  } catch (const std::exception& e) {
    return failure(s.window_origin, s.extra_headers, e.what());
  } catch (...) {
    return failure(s.window_origin, s.extra_headers, "the response could not be built");
  }
}

void LocalContentServer::handle(Request request, Responder responder) const {
  // Copying state_ keeps the State alive until the job ends, even if the server is gone.
  // Exceptions from the responder are caught inside the job, so they never reach the pool or
  // handle.
  auto answer = [state = state_, request = std::move(request), responder = std::move(responder)]() mutable {
    try {
      responder(respond(*state, request));
    } catch (const std::exception& e) {
      log::error(std::string("local content responder failed: ") + e.what());
    } catch (...) {
      log::error("local content responder failed");
    }
  };
  // The job owns the request and the responder; it is queued or, when the
  // pool cannot start, run right here.
  auto job = std::make_shared<decltype(answer)>(std::move(answer));
  try {
    // submit receives a copy of the pointer, not of the job, so the same job is still here to run
    // when submit throws.
    WorkerPool::shared().submit([job] { (*job)(); });
  } catch (const std::exception& e) {
    log::error(std::string("no worker for local content: ") + e.what());
    (*job)();
  }
}

}  // namespace mirel::assets
