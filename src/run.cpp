/*
 * Runs the application: builds the context on its own thread, makes the App with the platform's
 * host, and returns the event loop's code, or 101 with a panic line on err after any failure.
 */
#include "src/run.h"

#include <exception>
#include <ostream>

#include "base/thread.h"
#include "host/app.h"

namespace mirel {
namespace {

constexpr const char* kBuilderThread = "mirel-context";
constexpr int kFatal = 101;

void report_panic(std::ostream& err, std::string_view thread, std::string_view message) {
  err << "thread '" << thread << "' panicked: " << message << '\n';
}

}  // namespace

int run(const Platform& platform, std::ostream& err) {
  try {
    auto builder = host::Builder::with_defaults();
    // Setup does nothing in this sequence.
    builder.setup = [](host::App&) {};

    // The asset table is made here and handed to the builder thread, which
    // owns everything it builds until the join hands the context back.
    auto asset_table = platform.asset_table();
    std::optional<config::ApplicationContext> context;
    try {
      // The builder thread gets builder_stack_bytes of stack.
      context.emplace(run_on_thread(kBuilderThread, platform.builder_stack_bytes, [&] {
        return config::build_context(std::move(asset_table), platform.load_icon,
                                     {platform.service_address, platform.version_text});
      }));
    } catch (const ThreadSpawnError&) {
      // A thread that could not start is reported by the outer catch as a failure on main.
      throw;
    } catch (const std::exception& e) {
      report_panic(err, kBuilderThread, e.what());
      err << "the application context panicked during creation\n";
      return kFatal;
    }

    std::unique_ptr<host::App> app;
    try {
      app = std::make_unique<host::App>(std::move(builder), std::move(*context), platform.make_host());
    } catch (const std::exception& e) {
      // Errors while making the App get this prefix before reaching the outer catch.
      throw std::runtime_error(std::string("error while running the application: ") + e.what());
    }
    return app->run();
  } catch (const std::exception& e) {
    report_panic(err, "main", e.what());
    return kFatal;
  } catch (...) {
    report_panic(err, "main", "unknown failure");
    return kFatal;
  }
}

}  // namespace mirel
