#pragma once
// A bridge call as a transport reads it from the page, and the one-shot path
// of its answer.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/url.h"
#include "base/http.h"

namespace mirel::host {

using Bytes = std::vector<std::uint8_t>;
// A JSON value, or raw bytes as the page sent them.
using Payload = std::variant<nlohmann::json, Bytes>;

struct CallRecord {
  std::string command;
  std::uint32_t callback = 0;  // page handle of the success handler
  std::uint32_t error = 0;     // page handle of the error handler
  Payload payload;
  Headers headers;
  std::string invoke_key;
  url::Url page_url;
  std::string webview_label;
  std::string window_label;
};

struct Reply {
  bool ok = false;
  Payload value;

  static Reply success(Payload value) { return {true, std::move(value)}; }
  static Reply failure(Payload value) { return {false, std::move(value)}; }
  // A refusal: the error value is the text as a JSON string.
  static Reply refusal(std::string text) { return failure(nlohmann::json(std::move(text))); }
};

// Accepts one reply. Dropping the sink without sending leaves the call
// unanswered: the page's promise stays pending.
class ReplySink {
 public:
  using Deliver = std::function<void(Reply)>;

  ReplySink() = default;
  explicit ReplySink(Deliver deliver) : deliver_(std::move(deliver)) {}
  ReplySink(ReplySink&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
  ReplySink& operator=(ReplySink&& other) noexcept {
    deliver_ = std::exchange(other.deliver_, nullptr);
    return *this;
  }
  ReplySink(const ReplySink&) = delete;
  ReplySink& operator=(const ReplySink&) = delete;

  // Only the first reply is delivered.
  void send(Reply reply) {
    if (auto deliver = std::exchange(deliver_, nullptr)) deliver(std::move(reply));
  }

 private:
  Deliver deliver_;
};

// Admission: takes every call that a transport could read.
using AdmitCall = std::function<void(CallRecord, ReplySink)>;

// The labels of the webview that a transport serves, and of its window.
struct WebviewLabels {
  std::string webview;
  std::string window;
};

}  // namespace mirel::host
