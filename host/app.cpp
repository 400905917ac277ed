/*
 * Builds and runs the application. The constructor adds the core plugins and the channel plugin,
 * then fixes the origin rules. admission() gives transports a closure that checks each call
 * against those rules, the plugin table and the builder's invoke key. run() creates windows and
 * then runs the setup hook inside the host's loop.
 */
#include "host/app.h"

#include <stdexcept>

#include "assets/scheme.h"
#include "base/random.h"
#include "host/bridge_protocol.h"
#include "host/channel_plugin.h"

namespace mirel::host {

// The key is made once here, so every App built from this builder uses the same key. The default
// setup hook does nothing.
Builder Builder::with_defaults() { return Builder{make_invoke_key(), [](App&) {}}; }

App::App(Builder builder, config::ApplicationContext context, std::unique_ptr<Host> host)
    : builder_(std::move(builder)), context_(std::move(context)), host_(std::move(host)) {
  // Checked first, so a null host fails at construction rather than later in run() or exit().
  if (!host_) throw std::runtime_error("no platform host");
  acl::add_core_plugins(plugins_);
  plugins_.add(make_channel_plugin());
  // Where the engine serves custom schemes under their own names, local
  // content is "mirel://localhost"; elsewhere it is reached over http.
  origins_ = acl::make_origin_rules(assets::kSchemeName,
                                    kHostOs == TargetOs::windows ? acl::LocalBaseForm::http_localhost
                                                                 : acl::LocalBaseForm::native_scheme,
                                    {std::string(assets::kSchemeName), std::string(kIpcScheme)});
  // Only a frontend_dist that holds a parsed address replaces origins_.frontend. Any other form
  // keeps what make_origin_rules set.
  if (const auto& frontend = context_.configuration.build.frontend_dist)
    if (auto* address = std::get_if<url::Url>(&*frontend)) origins_.frontend = *address;
}

AdmitCall App::admission() {
  // The closure captures this, so it must not outlive the App. The AdmissionContext is built anew
  // on each call.
  return [this](CallRecord call, ReplySink reply) {
    acl::admit(acl::AdmissionContext{*context_.authority, plugins_, acl::no_commands, builder_.invoke_key, origins_},
               std::move(call), std::move(reply));
  };
}

int App::run() {
  return host_->run([this] {
    // Windows are created in configuration order before the setup hook, so the hook sees them. Any
    // std::exception from either step is rethrown with the prefix, losing its original type.
    try {
      for (const auto& window : context_.configuration.app.windows)
        if (window.create) host_->create_window(*this, window);
      if (builder_.setup) builder_.setup(*this);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("Failed to setup app: ") + e.what());
    }
  });
}

}  // namespace mirel::host
