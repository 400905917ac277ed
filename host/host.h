#pragma once
// The platform backend: native windows, their webviews and the event loop.
// One implementation per platform (host/gtk, host/win32).

#include <functional>
#include <memory>

#include "config/context.h"
#include "config/window_definition.h"

namespace mirel::host {

class App;

class Host {
 public:
  virtual ~Host() = default;

  // Runs the event loop on the calling thread until the last window is gone
  // or an exit is requested, and returns the exit code. `on_start` runs once
  // the loop is running. An exception thrown by any callback inside the loop
  // stops the loop and is rethrown from here.
  virtual int run(const std::function<void()>& on_start) = 0;

  // Creates and shows a window, with its webview, from its definition.
  virtual void create_window(App& app, const config::WindowDefinition& definition) = 0;

  // Ends the loop with `code` once control returns to it.
  virtual void request_exit(int code) = 0;
};

// The backend of the platform this executable is built for.
std::unique_ptr<Host> make_platform_host();

// Loads the default window icon the platform's way; never throws.
config::IconLoader platform_icon_loader();

}  // namespace mirel::host
