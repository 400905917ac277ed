/*
 * Gathers the Windows facts the engine start-up needs (local app data, interface language,
 * executable folder) and creates a window's webview in a fixed order. The order is data folder,
 * runtime lookup, COM apartment, host child window, engine webview, WindowsEngine wrapper, then
 * setup. A missing runtime shows the dialog before throwing. Webview tears down in reverse order.
 */
#include "host/win32/webview_environment.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>

#include "host/browser_args.h"
#include "host/data_folder.h"
#include "host/fixed_runtime.h"
#include "host/win32/engine_runtime.h"
#include "host/win32/missing_runtime_dialog.h"
#include "host/win32/text.h"

namespace mirel::host::win32 {

Result<std::filesystem::path, std::string> local_app_data_folder() {
  PWSTR path = nullptr;
  HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
  if (FAILED(hr)) {
    // The returned buffer is freed with CoTaskMemFree on failure as well, and the check allows for
    // a null one.
    if (path) CoTaskMemFree(path);
    return Err(system_message(static_cast<DWORD>(hr)));
  }
  std::filesystem::path folder(path);
  CoTaskMemFree(path);
  return folder;
}

std::string user_interface_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  // A failed lookup gives an empty string.
  if (LCIDToLocaleName(GetUserDefaultUILanguage(), name, LOCALE_NAME_MAX_LENGTH, LOCALE_ALLOW_NEUTRAL_NAMES) <= 0)
    return {};
  return narrow(name);
}

std::filesystem::path executable_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw std::runtime_error("failed to find the executable's path: " + system_message(GetLastError()));
    // A count equal to the buffer size means the path was cut off, so the buffer doubles and the
    // call repeats. For example, a 300-character path in a 260-character buffer returns 260, and
    // the retry uses 520.
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

void apply_install_mode(const config::WebviewInstallMode& mode) {
  // Other kinds return here, so the executable's folder is never looked up for them.
  if (!std::holds_alternative<config::InstallFixedRuntime>(mode)) return;
  host::apply_install_mode(mode, executable_folder(), [](std::string_view name, const std::filesystem::path& value) {
    // Changes only this process's environment. A refused variable throws with its name.
    if (!SetEnvironmentVariableW(widen(name).c_str(), value.wstring().c_str()))
      throw std::runtime_error("failed to set " + std::string(name) + ": " + system_message(GetLastError()));
  });
}

Webview::~Webview() {
  // WindowsEngine holds a reference to *native, so it is released first. The host window goes
  // last, after the webview that fills it.
  engine.reset();
  native.reset();
  if (host_window) DestroyWindow(host_window);
}

namespace {

constexpr wchar_t kHostClass[] = L"Mirel Webview Host";

HWND create_host_window(HWND parent) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExW(instance, kHostClass, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = kHostClass;
    if (!RegisterClassExW(&wc))
      throw std::runtime_error("failed to register the webview's window class: " + system_message(GetLastError()));
  }
  RECT client{};
  GetClientRect(parent, &client);
  // Sized to the parent's current client area at its origin. WS_CLIPCHILDREN keeps this window
  // from painting over its children.
  HWND child = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                               client.bottom, parent, nullptr, instance, nullptr);
  if (!child) throw std::runtime_error("failed to create the webview's window: " + system_message(GetLastError()));
  return child;
}

}  // namespace

std::unique_ptr<Webview> create_webview(HWND window, const config::WindowDefinition& definition,
                                        std::string_view identifier, const WebviewWiring& wiring,
                                        MainThreadQueue& queue, FatalHandler on_fatal) {
  auto folder = webview_data_folder(definition.data_directory, local_app_data_folder(), identifier);
  // Only a resolved folder is created, but the result is passed on to engine_startup either way.
  if (folder) ensure_data_folder(*folder);

  auto runtime = find_engine_runtime();
  if (!runtime) {
    show_missing_runtime_dialog();
    throw std::runtime_error(kNoRuntimeError);
  }

  // The engine lives in the main thread's single-threaded apartment.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // RPC_E_CHANGED_MODE (the thread already has a different apartment) is tolerated; any other
  // failure throws.
  if (FAILED(com) && com != RPC_E_CHANGED_MODE)
    throw std::runtime_error("failed to initialise COM: " + system_message(static_cast<DWORD>(com)));

  auto webview = std::make_unique<Webview>();
  webview->host_window = create_host_window(window);
  // native must exist before WindowsEngine is built, because the wrapper keeps a reference to it.
  webview->native = runtime->create_webview(
      webview->host_window, engine_startup(definition, std::move(folder), user_interface_language()));
  webview->engine =
      std::make_shared<WindowsEngine>(*webview->native, queue, std::move(on_fatal), definition.use_https_scheme);
  setup_webview(webview->engine, definition, wiring);
  return webview;
}

}  // namespace mirel::host::win32
