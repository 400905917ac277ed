#pragma once
// The running application: the context, the invoke key and the backend,
// from the application build to the end of the event loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/context.h"
#include "host/host.h"

namespace mirel::host {

class App;

struct Builder {
  // Drawn from the system's random source when the builder is made, before
  // the context exists.
  std::string invoke_key;
  std::function<void(App&)> setup;

  static Builder with_defaults();
};

// The plugins that run in this program, in registration order.
const std::vector<std::string>& core_plugin_names();

class App {
 public:
  // The application build: takes the context and the builder's defaults.
  App(Builder builder, config::ApplicationContext context, std::unique_ptr<Host> host);

  const config::ApplicationContext& context() const { return context_; }
  const std::string& invoke_key() const { return builder_.invoke_key; }
  const std::vector<std::string>& plugins() const { return plugins_; }
  Host& backend() { return *host_; }

  // Runs the event loop: creates every window whose create flag is set, runs
  // the setup hook, and returns the loop's exit code. A failure while
  // creating windows or in the setup hook surfaces as "Failed to setup app: ".
  int run();
  void exit(int code) { host_->request_exit(code); }

 private:
  Builder builder_;
  config::ApplicationContext context_;
  std::unique_ptr<Host> host_;
  std::vector<std::string> plugins_;
};

}  // namespace mirel::host
