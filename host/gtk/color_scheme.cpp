/*
 * Follows the desktop's colour-scheme preference and mirrors it into GTK's prefer-dark-theme
 * setting. The constructor picks a source: with a session bus, it gets the bus asynchronously,
 * subscribes to the portal's SettingChanged signal and reads the current value once. If getting
 * the bus or the read fails for any reason other than cancellation, it falls back to the GNOME
 * interface GSettings key. All paths end in apply(). State holds the GLib objects and the
 * cancellable, so destroying the follower cancels a lookup still in flight.
 */
#include "host/gtk/color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace mirel::host::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// Reads the current value first and sets it only when it differs. When GTK has no default settings
// object, nothing happens.
void apply(bool dark) {
  if (auto* settings = gtk_settings_get_default()) {
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    if (static_cast<bool>(current) != dark)
      g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
  }
}

// The portal's value: 0 no preference, 1 prefer dark, 2 prefer light. It may
// arrive wrapped in one or two variants, depending on the portal's version.
bool portal_value_is_dark(GVariant* value) {
  // Takes its own reference, so the loop can drop whatever it holds at each step without touching
  // the caller's reference. For example, a variant wrapping a variant wrapping uint32 1 is
  // unwrapped twice and gives dark.
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  // Any other type, and the values 0 and 2, count as not dark.
  bool dark = g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(v) == 1;
  g_variant_unref(v);
  return dark;
}

// A bus counts as configured when its address is set explicitly, or when the per-user socket
// exists. For example, with only XDG_RUNTIME_DIR=/run/user/1000 set, it checks /run/user/1000/bus.
bool session_bus_configured() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

struct ColorSchemeFollower::State {
  // Passed to both asynchronous calls. The destructor's cancel makes a pending callback finish
  // with G_IO_ERROR_CANCELLED, and on that error the callbacks return without using their data
  // pointer.
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* bus = nullptr;
  guint signal_id = 0;
  GSettings* gsettings = nullptr;

  ~State() {
    g_cancellable_cancel(cancellable);
    // The subscription is removed while the connection is still referenced, since unsubscribing
    // needs it.
    if (signal_id) g_dbus_connection_signal_unsubscribe(bus, signal_id);
    if (bus) g_object_unref(bus);
    if (gsettings) g_object_unref(gsettings);
    g_object_unref(cancellable);
  }

  // The schema and its key are checked first because g_settings_new aborts the process for a
  // schema that is not installed. Without either, the follower stays passive.
  void follow_gsettings() {
    auto* source = g_settings_schema_source_get_default();
    if (!source) return;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return;
    bool has_key = g_settings_schema_has_key(schema, kColorScheme);
    g_settings_schema_unref(schema);
    if (!has_key) return;
    gsettings = g_settings_new("org.gnome.desktop.interface");
    // Unary plus turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // needs.
    auto changed = +[](GSettings* s, gchar*, gpointer) {
      gchar* v = g_settings_get_string(s, kColorScheme);
      apply(g_strcmp0(v, "prefer-dark") == 0);
      g_free(v);
    };
    g_signal_connect(gsettings, "changed::color-scheme", G_CALLBACK(changed), nullptr);
    // Called once by hand to apply the value already set, before any change arrives.
    changed(gsettings, nullptr, nullptr);
  }

  // Receives every SettingChanged signal but acts only on the appearance namespace's color-scheme
  // key. params is (namespace, key, value).
  static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* params, gpointer) {
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The strings are borrowed (&s), but the variant is a new reference, hence the unref below.
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    if (g_strcmp0(ns, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0) apply(portal_value_is_dark(value));
    g_variant_unref(value);
  }

  static void on_read(GObject* source, GAsyncResult* res, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
    if (!reply) {
      // Cancellation means the State is being destroyed, so data must not be used. Any other error
      // means no usable portal.
      bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      g_error_free(error);
      // No portal on this desktop: the GNOME settings may still say.
      if (!cancelled) static_cast<State*>(data)->follow_gsettings();
      return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    apply(portal_value_is_dark(value));
    g_variant_unref(value);
    g_variant_unref(reply);
  }

  static void on_bus(GObject*, GAsyncResult* res, gpointer data) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(res, &error);
    if (!bus) {
      bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      g_error_free(error);
      if (!cancelled) static_cast<State*>(data)->follow_gsettings();
      return;
    }
    auto* self = static_cast<State*>(data);
    self->bus = bus;
    // Subscribing before the read means a change sent while the read is in flight still arrives.
    self->signal_id = g_dbus_connection_signal_subscribe(bus, kPortalName, kPortalSettings, "SettingChanged",
                                                         kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                         on_setting_changed, nullptr, nullptr);
    // Expects a reply of type (v) and gives up after 2000 ms. A timeout is an ordinary failure, so
    // on_read falls back to GSettings.
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kPortalSettings, "Read",
                           g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, 2000, self->cancellable, on_read, self);
  }
};

ColorSchemeFollower::ColorSchemeFollower() : state_(std::make_unique<State>()) {
  // Asking for the bus where none is configured would try to start one;
  // the lookup stays asynchronous so the window never waits for it.
  if (session_bus_configured())
    g_bus_get(G_BUS_TYPE_SESSION, state_->cancellable, State::on_bus, state_.get());
  else
    state_->follow_gsettings();
}

ColorSchemeFollower::~ColorSchemeFollower() = default;

}  // namespace mirel::host::gtk
