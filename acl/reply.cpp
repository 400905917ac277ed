#include "acl/reply.h"

#include <string>
#include <utility>

#include "base/log.h"

namespace mirel::acl {
namespace {

// Keeps well-formed UTF-8 and turns each byte of an ill-formed sequence into
// U+FFFD, so that the text is always a valid JSON string.
std::string valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = len != 0 && i + len <= s.size();
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

ReplyChannel ReplyChannel::answers_only(std::function<void(Reply)> on_answer) {
  if (!on_answer) return ReplyChannel();
  return ReplyChannel([f = std::move(on_answer)](std::optional<Reply> reply) {
    if (reply) f(std::move(*reply));
  });
}

ReplyChannel::ReplyChannel(ReplyChannel&& other) noexcept : outcome_(std::exchange(other.outcome_, nullptr)) {}

ReplyChannel& ReplyChannel::operator=(ReplyChannel&& other) noexcept {
  if (this != &other) {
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
  outcome(std::move(reply));
}

void ReplyChannel::resolve(Body value) && { std::move(*this).send(Reply{Reply::Status::ok, std::move(value)}); }

void ReplyChannel::reject(Body value) && { std::move(*this).send(Reply{Reply::Status::error, std::move(value)}); }

void ReplyChannel::refuse(std::string_view text) && {
  if (!outcome_) return;
  std::move(*this).reject(nlohmann::json(valid_utf8(text)));
}

void ReplyChannel::drop() && { release(); }

}  // namespace mirel::acl
