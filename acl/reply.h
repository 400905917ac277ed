#pragma once
// The one-shot answer path of a bridge call.
//
// A channel answers at most once: every way of answering consumes it
// (`std::move(reply).resolve(v)`), after which it is empty and further use
// does nothing. A channel destroyed or dropped before it answered tells its
// transport so, with an empty outcome.

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "acl/body.h"

namespace mirel::acl {

struct Reply {
  enum class Status { ok, error };
  Status status = Status::ok;
  Body value;

  bool ok() const { return status == Status::ok; }
  static Reply success(Body value) { return {Status::ok, std::move(value)}; }
  static Reply failure(Body value) { return {Status::error, std::move(value)}; }
  // An error whose value is the JSON string of the text; bytes that are not
  // UTF-8 become U+FFFD so that the value always serialises.
  static Reply refusal(std::string_view text);
};

class ReplyChannel {
 public:
  // Receives the answer, or nullopt when the channel was released unanswered.
  // Called at most once. Must not throw when called with nullopt: release
  // happens in destructors.
  using Outcome = std::function<void(std::optional<Reply>)>;

  ReplyChannel() = default;  // an empty channel: answers go nowhere
  explicit ReplyChannel(Outcome outcome) : outcome_(std::move(outcome)) {}
  // For a transport that has nothing to do when no answer comes.
  static ReplyChannel answers_only(std::function<void(Reply)> on_answer);

  ReplyChannel(ReplyChannel&& other) noexcept;
  ReplyChannel& operator=(ReplyChannel&& other) noexcept;
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;
  ~ReplyChannel();

  // Whether an answer can still be sent.
  bool open() const { return static_cast<bool>(outcome_); }

  void send(Reply reply) &&;
  void resolve(Body value) &&;
  void reject(Body value) &&;
  // An error whose value is the JSON string of the text; bytes that are not
  // UTF-8 become U+FFFD so that the value always serialises.
  void refuse(std::string_view text) &&;
  // Releases the channel without an answer.
  void drop() &&;

 private:
  void release() noexcept;
  Outcome outcome_;
};

}  // namespace mirel::acl
