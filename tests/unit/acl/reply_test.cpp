#include "acl/reply.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace mirel::acl {
namespace {

// A second answer does not compile: answering needs an rvalue, and the
// channel cannot be copied.
template <class C>
concept AnswersTwiceFromAnLvalue = requires(C& c) { c.resolve(Body{}); };
static_assert(!AnswersTwiceFromAnLvalue<ReplyChannel>);
static_assert(!std::is_copy_constructible_v<ReplyChannel> && !std::is_copy_assignable_v<ReplyChannel>);
static_assert(std::is_nothrow_move_constructible_v<ReplyChannel>);

// Renders what a transport saw: "ok:<json>", "error:<json>", "released".
using Log = std::vector<std::string>;

ReplyChannel recording(Log& log) {
  return ReplyChannel([&log](std::optional<Reply> r) {
    if (!r) {
      log.push_back("released");
      return;
    }
    std::string value = std::holds_alternative<Bytes>(r->value)
                            ? "bytes:" + std::to_string(std::get<Bytes>(r->value).size())
                            : std::get<nlohmann::json>(r->value).dump();
    log.push_back((r->status == Reply::Status::ok ? "ok:" : "error:") + value);
  });
}

TEST(ReplyChannel, AnswersExactlyOnceOrReportsTheRelease) {
  struct Row {
    const char* what;
    std::function<void(Log&)> run;
    Log expected;
  };
  const Row rows[] = {
      {"resolve, then destroy",
       [](Log& log) { recording(log).resolve(nlohmann::json{{"a", 1}}); },
       {"ok:{\"a\":1}"}},
      {"reject with bytes",
       [](Log& log) { recording(log).reject(Bytes{1, 2, 3}); },
       {"error:bytes:3"}},
      {"refuse",
       [](Log& log) { recording(log).refuse("Command x not allowed by ACL"); },
       {"error:\"Command x not allowed by ACL\""}},
      {"refuse ill-formed UTF-8",
       [](Log& log) { recording(log).refuse("a\xC0\xAF" "b\xED\xA0\x80"); },
       {"error:\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}},
      {"destroyed unanswered", [](Log& log) { ReplyChannel c = recording(log); }, {"released"}},
      {"dropped, then answered",
       [](Log& log) {
         ReplyChannel c = recording(log);
         std::move(c).drop();
         std::move(c).resolve(nlohmann::json(1));  // NOLINT: use after the answer on purpose
       },
       {"released"}},
      {"moved, then both answered",
       [](Log& log) {
         ReplyChannel a = recording(log);
         ReplyChannel b = std::move(a);
         std::move(a).resolve(nlohmann::json("from a"));  // NOLINT
         std::move(b).resolve(nlohmann::json("from b"));
       },
       {"ok:\"from b\""}},
      {"assigned over an open channel",
       [](Log& log) {
         ReplyChannel a = recording(log);
         ReplyChannel b = recording(log);
         a = std::move(b);
         std::move(a).resolve(nlohmann::json(2));
       },
       {"released", "ok:2"}},
      {"answers-only transport ignores the release",
       [](Log& log) {
         ReplyChannel c = ReplyChannel::answers_only([&log](Reply) { log.push_back("answer"); });
         ReplyChannel d = ReplyChannel::answers_only([&log](Reply) { log.push_back("answer"); });
         std::move(d).resolve(nlohmann::json(nullptr));
       },
       {"answer"}},
  };
  for (const Row& r : rows) {
    Log log;
    r.run(log);
    EXPECT_EQ(log, r.expected) << r.what;
  }
}

TEST(ReplyChannel, ATransportThatThrowsIsStillCalledOnlyOnce) {
  int calls = 0;
  {
    ReplyChannel c([&calls](std::optional<Reply>) {
      ++calls;
      throw std::runtime_error("transport failed");
    });
    EXPECT_THROW(std::move(c).resolve(nlohmann::json(1)), std::runtime_error);
    EXPECT_FALSE(c.open());  // NOLINT
  }
  EXPECT_EQ(calls, 1);

  // Released in a destructor: the exception stays inside.
  EXPECT_NO_THROW({ ReplyChannel d([&calls](std::optional<Reply>) { ++calls; throw 1; }); });
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace mirel::acl
