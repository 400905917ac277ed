#include "acl/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace mirel::acl {
namespace {

const Catalogue& catalogue() {
  static const Catalogue c = build_catalogue();
  return c;
}

// The commands of an entry, read back from its allow permissions.
std::vector<std::string> commands_of(const CatalogueEntry& entry) {
  std::vector<std::string> out;
  for (const auto& [name, permission] : entry.permissions)
    for (const auto& command : permission.allowed_commands) out.push_back(command);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Catalogue, HasItsElevenEntriesWithTheirSizes) {
  struct Row {
    const char* key;
    std::size_t commands;
    std::size_t default_members;
  };
  const Row rows[] = {
      {"core", 0, 9},           {"core:app", 16, 8},  {"core:event", 4, 4},     {"core:image", 5, 5},
      {"core:menu", 22, 22},    {"core:path", 8, 8},  {"core:resources", 1, 1}, {"core:tray", 12, 12},
      {"core:webview", 18, 4},  {"core:window", 79, 28}, {"log", 1, 1},
  };
  std::vector<std::string> keys;
  for (const auto& [key, entry] : catalogue().entries()) keys.push_back(key);
  std::vector<std::string> expected_keys;
  for (const Row& r : rows) expected_keys.emplace_back(r.key);
  EXPECT_EQ(keys, expected_keys);

  std::size_t commands = 0, permissions = 0, default_sets = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    const CatalogueEntry* entry = catalogue().entry(r.key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(commands_of(*entry).size(), r.commands);
    EXPECT_EQ(entry->permissions.size(), 2 * r.commands);
    ASSERT_TRUE(entry->default_set.has_value());
    EXPECT_EQ(entry->default_set->members.size(), r.default_members);
    EXPECT_TRUE(entry->permission_sets.empty());
    EXPECT_FALSE(entry->global_scope_schema.has_value());
    commands += commands_of(*entry).size();
    permissions += entry->permissions.size();
    default_sets += entry->default_set ? 1 : 0;
  }
  EXPECT_EQ(commands, 166u);
  EXPECT_EQ(permissions, 332u);
  EXPECT_EQ(default_sets, 11u);
}

TEST(Catalogue, EveryPermissionFollowsTheNamingRule) {
  const std::regex command_name("[a-z]+(_[a-z]+)*");
  for (const auto& [key, entry] : catalogue().entries()) {
    for (const auto& [name, permission] : entry.permissions) {
      SCOPED_TRACE(key + " " + name);
      EXPECT_EQ(permission.identifier, name);
      EXPECT_FALSE(permission.description || permission.allowed_scope || permission.denied_scope ||
                   permission.platforms || permission.version);
      bool allow = name.starts_with("allow-");
      const auto& named = allow ? permission.allowed_commands : permission.denied_commands;
      const auto& other = allow ? permission.denied_commands : permission.allowed_commands;
      ASSERT_EQ(named.size(), 1u);
      EXPECT_TRUE(other.empty());
      EXPECT_TRUE(std::regex_match(named[0], command_name)) << named[0];
      EXPECT_EQ(name, allow ? allow_permission_name(named[0]) : deny_permission_name(named[0]));
      // Its counterpart names the same command the other way round.
      std::string twin = allow ? deny_permission_name(named[0]) : allow_permission_name(named[0]);
      const Permission* counterpart = catalogue().permission(key, twin);
      ASSERT_NE(counterpart, nullptr);
      EXPECT_EQ(allow ? counterpart->denied_commands : counterpart->allowed_commands, named);
    }
  }
}

TEST(Catalogue, DefaultSetsHoldTheirEntrysAllowPermissionsInStoredOrder) {
  for (const auto& [key, entry] : catalogue().entries()) {
    SCOPED_TRACE(key);
    const PermissionSet& set = *entry.default_set;
    EXPECT_EQ(set.identifier, "default");
    EXPECT_EQ(set.description, "");
    std::set<std::string> unique(set.members.begin(), set.members.end());
    EXPECT_EQ(unique.size(), set.members.size());
    EXPECT_EQ(entry.permissions.count("default"), 0u);
    if (key == "core") continue;
    for (const auto& member : set.members) {
      EXPECT_TRUE(member.starts_with("allow-")) << member;
      EXPECT_NE(catalogue().permission(key, member), nullptr) << member;
    }
  }
  // Stored order is data, not the maps' byte order.
  EXPECT_EQ(catalogue().entry("core:path")->default_set->members.front(), "allow-resolve-directory");
  EXPECT_EQ(catalogue().entry("core:window")->default_set->members.back(), "allow-internal-toggle-maximize");
}

TEST(Catalogue, CoreDefaultSetNamesTheNineCoreDefaultSetsQualified) {
  const std::vector<std::string> expected = {
      "core:path:default",    "core:event:default", "core:window:default",    "core:webview:default",
      "core:app:default",     "core:image:default", "core:resources:default", "core:menu:default",
      "core:tray:default",
  };
  const CatalogueEntry* core = catalogue().entry("core");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->default_set->members, expected);
  EXPECT_TRUE(core->permissions.empty());
  for (const auto& member : expected) {
    std::string entry_key = member.substr(0, member.rfind(':'));
    ASSERT_NE(catalogue().entry(entry_key), nullptr) << member;
    EXPECT_TRUE(catalogue().entry(entry_key)->default_set.has_value());
  }
}

// What each default set leaves out, as an independent reading of the rows.
TEST(Catalogue, DefaultSetsLeaveOutExactlyTheListedCommands) {
  auto left_out = [](std::string_view key) {
    const CatalogueEntry* entry = catalogue().entry(key);
    std::vector<std::string> out;
    for (const auto& command : commands_of(*entry)) {
      const auto& members = entry->default_set->members;
      if (std::find(members.begin(), members.end(), allow_permission_name(command)) == members.end())
        out.push_back(command);
    }
    return out;
  };
  std::vector<std::string> window_changes = {"center", "close", "create", "destroy", "hide", "maximize",
                                             "minimize", "request_user_attention", "show", "start_dragging",
                                             "start_resize_dragging", "toggle_maximize", "unmaximize",
                                             "unminimize"};
  for (const auto& command : commands_of(*catalogue().entry("core:window")))
    if (command.starts_with("set_")) window_changes.push_back(command);
  std::sort(window_changes.begin(), window_changes.end());

  struct Row {
    const char* key;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"core:app",
       {"app_hide", "app_show", "default_window_icon", "exit", "fetch_data_store_identifiers", "remove_data_store",
        "set_app_theme", "set_dock_visibility"}},
      {"core:webview",
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
        "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus", "set_webview_position",
        "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_show"}},
      {"core:window", window_changes},
      {"core:event", {}},
      {"core:image", {}},
      {"core:menu", {}},
      {"core:path", {}},
      {"core:resources", {}},
      {"core:tray", {}},
      {"log", {}},
  };
  EXPECT_EQ(window_changes.size(), 51u);
  for (const Row& r : rows) EXPECT_EQ(left_out(r.key), r.expected) << r.key;
}

TEST(Catalogue, LooksUpPermissionsWithinTheirOwnEntry) {
  // The same name in three entries is three permissions for three commands.
  std::set<const Permission*> news;
  for (const char* key : {"core:image", "core:menu", "core:tray"}) {
    const Permission* p = catalogue().permission(key, "allow-new");
    ASSERT_NE(p, nullptr) << key;
    EXPECT_EQ(p->allowed_commands, std::vector<std::string>{"new"});
    news.insert(p);
  }
  EXPECT_EQ(news.size(), 3u);
  EXPECT_EQ(catalogue().permission("core:app", "allow-new"), nullptr);

  EXPECT_NE(catalogue().permission("core:tray", "deny-set-title"), nullptr);
  EXPECT_NE(catalogue().permission("log", "allow-log"), nullptr);
  EXPECT_EQ(catalogue().permission("core:window", "default"), nullptr);
  EXPECT_EQ(catalogue().permission("core:window", "core:window:allow-title"), nullptr);
  EXPECT_EQ(catalogue().entry("tray"), nullptr);
  EXPECT_EQ(catalogue().entry(""), nullptr);
  EXPECT_EQ(catalogue().entry("core:window")->permission_sets.count("default"), 0u);
}

}  // namespace
}  // namespace mirel::acl
