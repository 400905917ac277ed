#pragma once
// The running application: the context, the invoke key and the backend,
// from the application build to the end of the event loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acl/admission.h"
#include "acl/plugin.h"
#include "config/context.h"
#include "host/call_record.h"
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

class App {
 public:
  // The application build: takes the context and the builder's defaults.
  App(Builder builder, config::ApplicationContext context, std::unique_ptr<Host> host);

  const config::ApplicationContext& context() const { return context_; }
  const std::string& invoke_key() const { return builder_.invoke_key; }
  acl::PluginTable& plugins() { return plugins_; }

  // Admission of the calls that the bridge's transports read, from every
  // webview of the application.
  AdmitCall admission();

  // Runs the event loop: creates every window whose create flag is set, runs
  // the setup hook, and returns the loop's exit code. A failure while
  // creating windows or in the setup hook surfaces as "Failed to setup app: ".
  int run();
  void exit(int code) { host_->request_exit(code); }

 private:
  Builder builder_;
  config::ApplicationContext context_;
  std::unique_ptr<Host> host_;
  acl::PluginTable plugins_;
  acl::OriginRules origins_;
};

}  // namespace mirel::host
