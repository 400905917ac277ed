// The Linux backend: GTK 3 windows and the GTK main loop.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/app.h"
#include "host/gtk/callback_guard.h"
#include "host/gtk/color_scheme.h"
#include "host/gtk/webkit_engine.h"
#include "host/gtk/window_icon.h"
#include "host/host.h"
#include "host/webview_setup.h"

namespace mirel::host {
namespace gtk {
namespace {

// Returns null for an empty image, or for one whose byte count is not width*height*4; for example,
// a 2×3 image needs exactly 24 bytes. Rows are tightly packed RGBA, so the stride is width*4.
GdkPixbuf* pixbuf_from(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != std::size_t{image.width} * image.height * 4)
    return nullptr;
  // g_bytes_new copies the pixels, and the pixbuf keeps its own reference to the bytes, so
  // dropping ours here leaves the copy alive as long as the pixbuf.
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

class GtkHost final : public Host {
 public:
  // GTK must be initialised before the colour follower and any window. on_start runs from a
  // high-priority idle source, so it executes inside the running loop. on_start_ points at the
  // caller's argument, which stays valid because the source fires only while run is still inside
  // gtk_main.
  int run(const std::function<void()>& on_start) override {
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("failed to initialize GTK: no display");
    // From here on, an exception caught in any guarded callback quits the main loop.
    guard_.set_stop(&gtk_main_quit);
    colors_.emplace();
    on_start_ = &on_start;
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer self) -> gboolean {
          auto* host = static_cast<GtkHost*>(self);
          host->guard_([&] { (*host->on_start_)(); });
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
    // Windows still open after an exit request go with the loop.
    engines_.clear();
    // Each entry is erased before its widget is destroyed. The destroy handler's window_destroyed
    // then finds the label gone, so it neither erases twice nor calls request_exit again.
    for (auto it = windows_.begin(); it != windows_.end();) {
      GtkWidget* w = it->second;
      it = windows_.erase(it);
      gtk_widget_destroy(w);
    }
    // The follower's GLib objects are released while GTK is still initialised, and before a
    // pending exception is rethrown.
    colors_.reset();
    // An exception from a callback surfaces here, after the cleanup, in place of the exit code.
    guard_.rethrow_pending();
    return exit_code_;
  }

  void create_window(App& app, const config::WindowDefinition& def) override {
    // Labels are the keys of both maps, so each label may name only one window at a time.
    if (windows_.count(def.label)) throw std::runtime_error("a window labelled `" + def.label + "` already exists");
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, def.title.c_str());
    // Sizes are logical pixels; GTK applies the monitor's scale itself.
    gtk_window_set_default_size(window, static_cast<int>(def.width + 0.5), static_cast<int>(def.height + 0.5));
    // Sizes are rounded to nearest, e.g. 799.6 becomes 800.
    GdkGeometry geometry{};
    int hints = 0;
    // Either bound alone sets the hint. A missing minimum becomes 0 and a missing maximum becomes
    // G_MAXINT, so max_width 1200 alone limits only the width.
    if (def.min_width || def.min_height) {
      geometry.min_width = static_cast<int>(def.min_width.value_or(0) + 0.5);
      geometry.min_height = static_cast<int>(def.min_height.value_or(0) + 0.5);
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (def.max_width || def.max_height) {
      geometry.max_width = def.max_width ? static_cast<int>(*def.max_width + 0.5) : G_MAXINT;
      geometry.max_height = def.max_height ? static_cast<int>(*def.max_height + 0.5) : G_MAXINT;
      hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    gtk_window_set_resizable(window, def.resizable);
    gtk_window_set_deletable(window, def.closable);
    gtk_window_set_decorated(window, def.decorations);
    gtk_window_set_keep_above(window, def.always_on_top);
    gtk_window_set_keep_below(window, def.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, def.skip_taskbar);
    gtk_window_set_accept_focus(window, def.focusable);
    // Centring wins over an explicit position, and a position is used only when both x and y are
    // given.
    if (def.center)
      gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    else if (def.x && def.y)
      gtk_window_move(window, static_cast<int>(*def.x), static_cast<int>(*def.y));
    if (def.maximized) gtk_window_maximize(window);
    if (def.fullscreen) gtk_window_fullscreen(window);

    if (const auto& icon = app.context().default_window_icon) {
      if (GdkPixbuf* pixbuf = pixbuf_from(*icon)) {
        gtk_window_set_icon(window, pixbuf);
        g_object_unref(pixbuf);
      }
    }

    windows_.emplace(def.label, widget);
    // Carries the host and the label to the destroy handler. The closure's destroy notify deletes
    // it once the handler is disconnected.
    auto* entry = new DestroyEntry{this, def.label};
    g_signal_connect_data(widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                            auto* e = static_cast<DestroyEntry*>(data);
                            e->host->guard_([&] { e->host->window_destroyed(e->label); });
                          }),
                          entry, +[](gpointer data, GClosure*) { delete static_cast<DestroyEntry*>(data); },
                          GConnectFlags{});

    // With focus, the window is presented and raised; without it, the window is shown but does not
    // take focus when mapped.
    if (def.visible) {
      if (def.focus) {
        gtk_window_present(window);
      } else {
        gtk_window_set_focus_on_map(window, FALSE);
        gtk_widget_show(widget);
      }
    }

    // The webview comes once the window is up, so the window shows at once
    // and paints while the engine starts.
    auto env = default_environment(app.context().configuration.identity.identifier);
    env.incognito = def.incognito;
    if (def.data_directory) env.data_dir = *def.data_directory;
    // Throws filesystem_error when a profile folder cannot be created.
    create_profile_folders(env);
    // The engine gets the host's guard, so exceptions in its WebKit callbacks also stop the loop
    // and are rethrown by run.
    auto engine = std::make_shared<WebKitEngine>(GTK_CONTAINER(widget), env, guard_);
    engines_.emplace(def.label, engine);
    setup_webview(engine, def, make_wiring(app, def));
  }

  // run returns exit_code_ once gtk_main has returned.
  void request_exit(int code) override {
    exit_code_ = code;
    gtk_main_quit();
  }

 private:
  struct DestroyEntry {
    GtkHost* host;
    std::string label;
  };

  void window_destroyed(const std::string& label) {
    // The close request itself destroys the window (GTK's default); only the
    // last window's end ends the loop, with 0.
    engines_.erase(label);
    // erase returns 0 for a label that is already gone, as during run's cleanup. Only the removal
    // of the last window really present exits.
    if (windows_.erase(label) && windows_.empty()) request_exit(0);
  }

  CallbackGuard guard_;
  std::optional<ColorSchemeFollower> colors_;
  const std::function<void()>* on_start_ = nullptr;
  std::map<std::string, GtkWidget*> windows_;
  std::map<std::string, std::shared_ptr<Engine>> engines_;
  int exit_code_ = 0;
};

}  // namespace
}  // namespace gtk

std::unique_ptr<Host> make_platform_host() { return std::make_unique<gtk::GtkHost>(); }

config::IconLoader platform_icon_loader() { return gtk::load_default_window_icon; }

}  // namespace mirel::host
