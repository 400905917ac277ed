#pragma once
// Local content serving: the answer of the local content scheme to a request,
// computed from the embedded asset table alone, independent of the engine.
// The engine glue turns the engine's request into a Request (address in the
// scheme's own form, see from_http_form), calls handle(), and passes the
// Response its responder receives back to the engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "base/http.h"

namespace mirel::assets {

using mirel::Header;

struct Request {
  std::string url;  // "mirel://localhost/index.html"
  std::string method;
  std::vector<Header> headers;
  std::vector<std::uint8_t> body;
};

struct Response {
  std::uint16_t status = 200;
  std::string reason;
  std::vector<Header> headers;  // in order, names in lower case
  std::vector<std::uint8_t> body;
};

// Receives the finished answer, on a worker thread.
using Responder = std::function<void(Response)>;

class LocalContentServer {
 public:
  // `window_origin` is the webview's (see window_origin()); `extra_headers`
  // are the configured extra response headers, sent first on every answer.
  LocalContentServer(AssetTable table, std::string window_origin, std::vector<Header> extra_headers = {});

  // The answer to `request`. Never throws: a missing asset, or an answer that
  // cannot be built, is a 500 answer with the reason as a plain-text body.
  // Only the address counts; method, headers and body play no part.
  Response respond(const Request& request) const noexcept;

  // Returns at once; the answer is computed on the shared worker pool and
  // handed to `responder` exactly once. When the job cannot be queued (no
  // worker could be started) it is computed on the calling thread instead.
  // An exception thrown by the responder is logged and goes no further.
  void handle(Request request, Responder responder) const;

 private:
  struct State;
  static Response respond(const State& state, const Request& request) noexcept;
  std::shared_ptr<const State> state_;  // shared with answers still in work
};

}  // namespace mirel::assets
