#pragma once
// The Windows steps of creating a window's webview: its data folder, the
// runtime check with the missing-runtime dialog, and the engine's start-up
// record.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "config/settings.h"
#include "config/window_definition.h"
#include "host/win32/native_webview.h"
#include "host/webview_setup.h"
#include "host/win32/windows_engine.h"

namespace mirel::host::win32 {

inline constexpr char kNoRuntimeError[] = "Could not find the webview runtime, make sure it is installed";

// The current user's local application data known folder.
Result<std::filesystem::path, std::string> local_app_data_folder();

// Locale name of the user's default interface language; neutral names
// (such as "en") are allowed.
std::string user_interface_language();

// The running executable's folder.
std::filesystem::path executable_folder();

// Sets the browser folder variable when the install mode is the fixed
// runtime kind; any other kind leaves the environment alone.
void apply_install_mode(const config::WebviewInstallMode& mode);

// A window's webview: the child window that hosts it, the engine's webview
// and the engine interface over it.
struct Webview {
  HWND host_window = nullptr;
  std::unique_ptr<NativeWebview> native;
  std::shared_ptr<WindowsEngine> engine;
  Webview() = default;
  Webview(const Webview&) = delete;
  Webview& operator=(const Webview&) = delete;
  ~Webview();
};

// Creates the webview inside the shown window. Throws when the data folder
// cannot be created, and after the missing-runtime dialog when no runtime is
// available.
std::unique_ptr<Webview> create_webview(HWND window, const config::WindowDefinition& definition,
                                        std::string_view identifier, const WebviewWiring& wiring,
                                        MainThreadQueue& queue, FatalHandler on_fatal);

}  // namespace mirel::host::win32
