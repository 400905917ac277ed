#pragma once
// The browser engine of one webview on Linux: a WebKitGTK web view in its own
// web context, with a persistent profile.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "host/engine.h"
#include "host/gtk/callback_guard.h"

namespace mirel::host::gtk {

struct WebviewEnvironment {
  std::filesystem::path data_dir;   // profile: storage, cookies
  std::filesystem::path cache_dir;  // disk cache
  std::vector<std::string> languages;
  bool incognito = false;
};

// The profile folders of an application: "<XDG data>/<identifier>" and
// "<XDG cache>/<identifier>".
WebviewEnvironment default_environment(const std::string& identifier);

// The user's interface languages in the form the engine takes ("de-de"),
// most preferred first, without the "C" locale.
std::vector<std::string> interface_languages();

// Creates both profile folders with their missing parents; throws the I/O
// error when that fails.
void create_profile_folders(const WebviewEnvironment& env);

class WebKitEngine final : public Engine {
 public:
  // The view fills `container`.
  WebKitEngine(GtkContainer* container, const WebviewEnvironment& env, CallbackGuard& guard);
  ~WebKitEngine() override;

  void apply_settings(const EngineSettings& settings) override;
  void add_document_script(std::string source) override;
  void register_scheme(const std::string& name, SchemeHandler handler) override;
  void set_web_message_handler(WebMessageHandler handler) override;
  void evaluate_script(std::string source) override;
  void navigate(const std::string& url) override;
  void set_navigation_handler(NavigationHandler handler) override;
  void set_new_window_handler(NewWindowHandler handler) override;
  void set_download_handler(DownloadHandler handler) override;
  bool set_focus_handler(FocusHandler handler) override;
  void set_external_drop_enabled(bool enabled) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace mirel::host::gtk
