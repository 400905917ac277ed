#include "host/app.h"

#include <stdexcept>

#include "base/random.h"

namespace mirel::host {

Builder Builder::with_defaults() { return Builder{make_invoke_key(), [](App&) {}}; }

const std::vector<std::string>& core_plugin_names() {
  static const std::vector<std::string> names = {"path", "event",     "window", "webview",
                                                 "app",  "resources", "image",  "menu"};
  return names;
}

App::App(Builder builder, config::ApplicationContext context, std::unique_ptr<Host> host)
    : builder_(std::move(builder)), context_(std::move(context)), host_(std::move(host)) {
  if (!host_) throw std::runtime_error("no platform host");
  plugins_ = core_plugin_names();
}

int App::run() {
  return host_->run([this] {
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
