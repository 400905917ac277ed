/*
 * Tests render_bridge_scripts, which turns BridgeScriptOptions into seven page scripts in a fixed
 * order. The first is the ipc postMessage shim for the target OS. The main script at index 2 holds
 * the OS name and the invoke key, and the path script holds the separators. The shim is compared
 * exactly and the other scripts by substring. A separate test covers the prototype-freeze flag.
 */
#include "host/bridge_scripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirel::host {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Each search resumes one character after the last hit, so overlapping matches count: "aa" in
// "aaa" gives 2.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Holds the exact shim script and path-separator fragment expected for one target OS.
struct OsCase {
  TargetOs os;
  std::string ipc_script;
  std::string path_entry;
};

TEST(BridgeScripts, AreFilledInForTheirOperatingSystem) {
  const std::vector<OsCase> cases = {
      {TargetOs::windows,
       "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
       "window.chrome.webview.postMessage(s) }) });\n",
       R"(sep: "\\",)" "\n" R"(    delimiter: ";",)"},
      {TargetOs::gnu_linux,
       "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
       "window.webkit.messageHandlers.ipc.postMessage(s) }) });\n",
       R"(sep: "/",)" "\n" R"(    delimiter: ":",)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(os_name(c.os));
    BridgeScriptOptions options;
    options.invoke_key = "rPq-4zZ!a0:8>b%m2[Xe";
    options.os = c.os;
    auto scripts = render_bridge_scripts(options);
    // The index checks below rely on both this count and the order of the scripts.
    ASSERT_EQ(scripts.size(), 7u);
    EXPECT_EQ(scripts[0], c.ipc_script);
    EXPECT_THAT(scripts[1], HasSubstr("'__MIREL_INTERNALS__'"));
    EXPECT_THAT(scripts[2], HasSubstr("const osName = \"" + std::string(os_name(c.os)) + "\";"));
    EXPECT_THAT(scripts[2], HasSubstr(R"(const fetchChannelDataCommand = "plugin:__mirel_channel__|fetch";)"));
    // With freeze_prototype left at its default, the main script must not begin with the freeze.
    EXPECT_THAT(scripts[2], Not(StartsWith("Object.freeze(Object.prototype);")));
    EXPECT_THAT(scripts[3], HasSubstr(R"(currentWindow: { label: "main" })"));
    EXPECT_THAT(scripts[4], HasSubstr(c.path_entry));
    EXPECT_THAT(scripts[5], HasSubstr("'__MIREL_EVENTS__'"));
    EXPECT_THAT(scripts[6], HasSubstr("'data-mirel-drag-region'"));

    std::string all;
    for (const auto& s : scripts) all += s;
    // A leftover __TEMPLATE_ marker would mean a placeholder was not filled in.
    EXPECT_THAT(all, Not(HasSubstr("__TEMPLATE_")));
    // The key is written once, into the main script's closure; the page tests
    // in node show that no reachable function's source holds it.
    EXPECT_EQ(occurrences(all, options.invoke_key), 1u);
    EXPECT_THAT(scripts[2], HasSubstr("const invokeKey = \"rPq-4zZ!a0:8>b%m2[Xe\";"));
  }
}

TEST(BridgeScripts, FreezeThePrototypeFirstWhenAsked) {
  BridgeScriptOptions options;
  options.invoke_key = "k";
  options.freeze_prototype = true;
  EXPECT_THAT(render_bridge_scripts(options)[2], StartsWith("Object.freeze(Object.prototype);\n"));
}

}  // namespace
}  // namespace mirel::host
