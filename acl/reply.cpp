/*
 * Implements the one-shot channel by owning a single outcome callback that is swapped out to empty
 * before each use, so an answer or a release reaches the transport at most once. Moves transfer
 * the callback and leave the source empty.
 */
#include "acl/reply.h"

#include <string>
#include <utility>

#include "base/log.h"
#include "base/utf8.h"

namespace mirel::acl {

ReplyChannel ReplyChannel::answers_only(std::function<void(Reply)> on_answer) {
  // An empty callback yields an empty channel rather than one wrapping nothing.
  if (!on_answer) return ReplyChannel();
  return ReplyChannel([f = std::move(on_answer)](std::optional<Reply> reply) {
    if (reply) f(std::move(*reply));
  });
}

ReplyChannel::ReplyChannel(ReplyChannel&& other) noexcept : outcome_(std::exchange(other.outcome_, nullptr)) {}

ReplyChannel& ReplyChannel::operator=(ReplyChannel&& other) noexcept {
  if (this != &other) {
    // The target's own pending call is released unanswered before it takes the other's.
    release();
    outcome_ = std::exchange(other.outcome_, nullptr);
  }
  return *this;
}

ReplyChannel::~ReplyChannel() { release(); }

void ReplyChannel::release() noexcept {
  if (!outcome_) return;
  Outcome outcome = std::exchange(outcome_, nullptr);
  try {
    outcome(std::nullopt);
  } catch (...) {
    log::error("reply channel: the transport failed while releasing an unanswered call");
  }
}

void ReplyChannel::send(Reply reply) && {
  if (!outcome_) return;
  // Taken out first, so that even a throwing transport is called only once.
  Outcome outcome = std::exchange(outcome_, nullptr);
  // If this throws, the channel is already empty and its destructor sends no release.
  outcome(std::move(reply));
}

void ReplyChannel::resolve(Body value) && { std::move(*this).send(Reply{Reply::Status::ok, std::move(value)}); }

void ReplyChannel::reject(Body value) && { std::move(*this).send(Reply{Reply::Status::error, std::move(value)}); }

Reply Reply::refusal(std::string_view text) { return failure(nlohmann::json(utf8_decode_lossy(text))); }

void ReplyChannel::refuse(std::string_view text) && {
  // Skips building the refusal text when nothing would receive it.
  if (!outcome_) return;
  std::move(*this).send(Reply::refusal(text));
}

void ReplyChannel::drop() && { release(); }

}  // namespace mirel::acl
