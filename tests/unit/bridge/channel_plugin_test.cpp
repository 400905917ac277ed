/*
 * Tests handle_channel_command. For the exact command "fetch" it returns true and answers through
 * the sink, with the error text as a failed reply's value. For any other command it returns false
 * and leaves the sink unsent, so admission can still use it.
 */
#include "host/channel_plugin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mirel::host {
namespace {

using nlohmann::json;

TEST(ChannelPlugin, FetchNamesWhatIsMissing) {
  // The header name matches in any case, "007" reads as 7, and values that are not digits, exceed
  // 32 bits or are not text all get the numeric-string error.
  const std::vector<std::pair<Headers, std::string>> cases = {
      {{}, "missing Mirel-Channel-Id header"},
      {{{"Mirel-Callback", "1"}}, "missing Mirel-Channel-Id header"},
      {{{"Mirel-Channel-Id", "abc"}}, "Mirel-Channel-Id header value must be a numeric string"},
      {{{"Mirel-Channel-Id", "4294967296"}}, "Mirel-Channel-Id header value must be a numeric string"},
      {{{"Mirel-Channel-Id", "\xFF"}}, "Mirel-Channel-Id header value must be a numeric string"},
      {{{"Mirel-Channel-Id", "7"}}, "channel 7 not found"},
      {{{"mirel-channel-id", "007"}}, "channel 7 not found"},
  };
  for (const auto& [headers, text] : cases) {
    SCOPED_TRACE(text);
    CallRecord call;
    call.headers = headers;
    std::optional<Reply> answer;
    ReplySink sink = ReplySink::answers_only([&](Reply r) { answer = std::move(r); });
    EXPECT_TRUE(handle_channel_command("fetch", call, sink));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    EXPECT_EQ(answer->value, Payload(json(text)));
  }
}

TEST(ChannelPlugin, LeavesOtherCommandsToAdmission) {
  // Matching is exact and case-sensitive, so even the full plugin-prefixed name is left to
  // admission.
  for (std::string_view command : {"", "Fetch", "fetch_all", "plugin:__mirel_channel__|fetch"}) {
    SCOPED_TRACE(command);
    CallRecord call;
    call.headers = {{"Mirel-Channel-Id", "7"}};
    std::vector<Reply> answers;
    ReplySink sink = ReplySink::answers_only([&](Reply r) { answers.push_back(std::move(r)); });
    EXPECT_FALSE(handle_channel_command(command, call, sink));
    EXPECT_TRUE(answers.empty());
    std::move(sink).send(Reply::refusal("Command fetch_all not found"));  // the sink is still whole
    EXPECT_EQ(answers.size(), 1u);
  }
}

}  // namespace
}  // namespace mirel::host
