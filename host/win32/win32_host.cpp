// The Windows backend: Win32 windows and the thread's message loop.
#include <windows.h>

#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "assets/local_content.h"
#include "assets/scheme.h"
#include "host/app.h"
#include "host/host.h"
#include "host/win32/color_mode.h"
#include "host/win32/dpi.h"
#include "host/win32/icon_loader.h"
#include "host/win32/native_icon.h"
#include "host/win32/text.h"
#include "host/win32/webview_environment.h"

namespace mirel::host {
namespace win32 {
namespace {

// Default class name, used when the definition names no window class of its own.
constexpr wchar_t kWindowClass[] = L"Window Class";
// The loop's own message: work the colour mode out again.
constexpr UINT kColorRefresh = WM_APP + 1;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;  // caption, system menu, sizing border, minimize, maximize
// The same style pair goes to outer_size_for_client, so the requested client size becomes the
// outer size of exactly this frame.
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

// One top-level window's state, owned by the host's map under its label from just before
// CreateWindowExW until WM_DESTROY erases it.
struct Window {
  std::string label;
  HWND hwnd = nullptr;
  // Minimum client size in the definition's units, scaled by the window's DPI on each
  // WM_GETMINMAXINFO; zero or less leaves that axis to the system.
  double min_width = 0, min_height = 0;
  // Chooses between showing the window activated (SW_SHOW) and showing it without taking
  // activation (SW_SHOWNA).
  bool focus = true;
  HICON icon = nullptr;
  // The colour mode last applied, so a refresh that finds no change does nothing.
  bool dark = false;
  std::unique_ptr<Webview> webview;
  // The webview is released before the icon handle is destroyed.
  ~Window() {
    webview.reset();
    if (icon) DestroyIcon(icon);
  }
};

class Win32Host final : public Host {
 public:
  int run(const std::function<void()>& on_start) override {
    // The event loop is created here, and with it the process asks for
    // per-monitor DPI awareness, before any window exists.
    enable_dpi_awareness();
    // An exception from on_start lands in pending_ and the loop below is skipped; it is rethrown
    // only after any open windows are torn down.
    guard([&] { on_start(); });
    int code = 0;
    if (!pending_) {
      MSG msg{};
      // GetMessageW returns 0 for WM_QUIT and -1 on failure, and both end the loop.
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      // WM_QUIT carries the code: 0 after the last window, or the one asked for.
      if (msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
    }
    // Windows still open after an exit request go with the loop.
    while (!windows_.empty()) {
      // DestroyWindow sends WM_DESTROY, whose handler erases the entry; a window with no handle,
      // or one DestroyWindow refuses, is erased directly, so the map shrinks on every pass.
      HWND hwnd = windows_.begin()->second->hwnd;
      if (!hwnd || !DestroyWindow(hwnd)) windows_.erase(windows_.begin());
    }
    if (auto e = std::exchange(pending_, nullptr)) std::rethrow_exception(e);
    return code;
  }

  void create_window(App& app, const config::WindowDefinition& def) override {
    // Labels are the map's keys, so a repeated label is refused before anything is created.
    if (windows_.count(def.label)) throw std::runtime_error("a window labelled `" + def.label + "` already exists");
    if (!install_mode_applied_) {
      // Before any engine starts.
      apply_install_mode(app.context().configuration.bundle.windows.webview_install_mode);
      install_mode_applied_ = true;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    std::wstring class_name = def.window_classname ? widen(*def.window_classname) : kWindowClass;
    register_class(instance, class_name);

    auto window = std::make_unique<Window>();
    window->label = def.label;
    window->min_width = def.min_width.value_or(0);
    window->min_height = def.min_height.value_or(0);
    window->focus = def.focus;
    // The icon is converted once per window and set on WM_CREATE; the Window owns the handle.
    if (const auto& icon = app.context().default_window_icon) window->icon = make_native_icon(*icon);

    // No position: the primary monitor's scale sizes the client area.
    UINT dpi = primary_monitor_dpi();
    SIZE client{to_physical(def.width, dpi), to_physical(def.height, dpi)};
    SIZE outer = outer_size_for_client(client.cx, client.cy, kStyle, kExStyle, dpi);

    // The Window must be in the map and in creating_ before CreateWindowExW, because WM_NCCREATE
    // runs inside that call and looks it up.
    Window* raw = window.get();
    windows_.emplace(def.label, std::move(window));
    creating_ = raw;
    HWND hwnd = CreateWindowExW(kExStyle, class_name.c_str(), widen(def.title).c_str(), kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance, this);
    creating_ = nullptr;
    // On failure the entry is dropped, and an exception caught during creation's messages takes
    // precedence over the system error text.
    if (!hwnd) {
      DWORD error = GetLastError();
      windows_.erase(def.label);
      if (auto e = std::exchange(pending_, nullptr)) std::rethrow_exception(e);
      throw std::runtime_error("failed to create the window: " + system_message(error));
    }
    // Creation can succeed while a message handler threw; that exception still surfaces from
    // create_window.
    if (auto e = std::exchange(pending_, nullptr)) std::rethrow_exception(e);

    // One main-thread queue, made with the first window, serves every webview of this host.
    if (!queue_) queue_.emplace();
    raw->webview = create_webview(hwnd, def, app.context().configuration.identity.identifier, make_wiring(app, def),
                                  *queue_, [this](std::exception_ptr e) {
                                    // A webview failure keeps only the first exception and ends
                                    // the loop with 101, as guard does.
                                    if (!pending_) pending_ = e;
                                    PostQuitMessage(101);
                                  });
  }

  void request_exit(int code) override { PostQuitMessage(code); }

 private:
  // Lets code run on the system's callback path while staying noexcept: any exception becomes
  // pending_ plus a quit message.
  template <class F>
  void guard(F&& body) noexcept {
    try {
      std::forward<F>(body)();
    } catch (...) {
      // No exception may unwind through the system's frames: keep the first,
      // stop the loop, and rethrow once it has returned.
      if (!pending_) pending_ = std::current_exception();
      PostQuitMessage(101);
    }
  }

  void register_class(HINSTANCE instance, const std::wstring& name) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, name.c_str(), &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32Host::window_procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc))
      throw std::runtime_error("failed to register the window class: " + system_message(GetLastError()));
  }

  // Linear search over the open windows, since the map is keyed by label rather than handle.
  Window* find(HWND hwnd) {
    for (auto& [label, window] : windows_)
      if (window->hwnd == hwnd) return window.get();
    return nullptr;
  }

  // Messages that arrive before WM_NCCREATE find no host in GWLP_USERDATA and go to the default
  // procedure.
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      // The host pointer comes from CreateWindowExW's last argument; storing it in the user data
      // lets later messages find it, and creating_ receives the handle so find can match it.
      host = static_cast<Win32Host*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
      if (host && host->creating_) host->creating_->hwnd = hwnd;
    }
    if (!host) return DefWindowProcW(hwnd, message, wparam, lparam);
    LRESULT result = 0;
    bool handled = false;
    // If handle throws, guard keeps the exception and handled stays false, so the message falls to
    // the default procedure.
    host->guard([&] { handled = host->handle(hwnd, message, wparam, lparam, result); });
    return handled ? result : DefWindowProcW(hwnd, message, wparam, lparam);
  }

  bool handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    Window* window = find(hwnd);
    if (!window) return false;
    switch (message) {
      case WM_NCCREATE:
        if (GetSystemMetrics(SM_DIGITIZER) & NID_READY) RegisterTouchWindow(hwnd, TWF_WANTPALM);
        window->dark = system_wants_dark();
        apply_dark_mode(hwnd, window->dark);
        return false;  // the default procedure finishes the creation
      case WM_CREATE:
        if (window->icon) {
          SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->icon));
          SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window->icon));
        }
        ShowWindow(hwnd, window->focus ? SW_SHOW : SW_SHOWNA);
        result = 0;
        return true;
      case WM_GETMINMAXINFO: {
        // With no positive minimum on either axis the system's own limits stand.
        if (window->min_width <= 0 && window->min_height <= 0) return false;
        UINT dpi = window_dpi(hwnd);
        // The minimum client size becomes a minimum outer size using the window's present style
        // and DPI; only axes with a positive minimum are overwritten.
        SIZE min = outer_size_for_client(to_physical(window->min_width, dpi), to_physical(window->min_height, dpi),
                                         static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)),
                                         static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        if (window->min_width > 0) info->ptMinTrackSize.x = min.cx;
        if (window->min_height > 0) info->ptMinTrackSize.y = min.cy;
        result = 0;
        return true;
      }
      case WM_SIZE:
        // Keeps the webview's host window filling the client area; LOWORD and HIWORD of lparam are
        // the new client width and height, and returning false lets the default procedure run as
        // well.
        if (window->webview && window->webview->host_window)
          MoveWindow(window->webview->host_window, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return false;
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // The system's suggested rectangle for the new DPI is applied as given.
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        result = 0;
        return true;
      }
      case WM_SETTINGCHANGE:
        // The changed setting's name arrives as a string in lparam; only ImmersiveColorSet posts a
        // refresh, which then runs from the loop after this message returns.
        if (lparam && std::wstring_view(reinterpret_cast<const wchar_t*>(lparam)) == L"ImmersiveColorSet")
          PostMessageW(hwnd, kColorRefresh, 0, 0);
        return false;
      case WM_THEMECHANGED:
        PostMessageW(hwnd, kColorRefresh, 0, 0);
        return false;
      case kColorRefresh:
        refresh_color_mode(*window);
        result = 0;
        return true;
      case WM_CLOSE:
        // No page can listen for the close request, so it always goes ahead.
        DestroyWindow(hwnd);
        result = 0;
        return true;
      case WM_DESTROY: {
        // Erasing destroys the Window with its webview and icon, so window must not be touched
        // afterwards; the last window closing ends the loop with code 0.
        windows_.erase(window->label);
        if (windows_.empty()) PostQuitMessage(0);
        result = 0;
        return true;
      }
      default:
        (void)wparam;
        return false;
    }
  }

  void refresh_color_mode(Window& window) {
    bool dark = system_wants_dark();
    if (dark == window.dark) return;
    window.dark = dark;
    apply_dark_mode(window.hwnd, dark);
    // Repaint the title bar now: the inactive look first, then the true one.
    bool active = GetActiveWindow() == window.hwnd;
    SendMessageW(window.hwnd, WM_NCACTIVATE, !active, 0);
    SendMessageW(window.hwnd, WM_NCACTIVATE, active, 0);
  }

  // Made on the first create_window and kept for the host's lifetime.
  std::optional<MainThreadQueue> queue_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  // Non-null only for the duration of CreateWindowExW, so WM_NCCREATE can attach the new handle to
  // its Window.
  Window* creating_ = nullptr;
  // The first exception caught on a system callback path; run and create_window rethrow it.
  std::exception_ptr pending_;
  bool install_mode_applied_ = false;
};

}  // namespace
}  // namespace win32

// The host factory the run sequence calls; this backend builds the Win32 host.
std::unique_ptr<Host> make_platform_host() { return std::make_unique<win32::Win32Host>(); }

config::IconLoader platform_icon_loader() {
  // The default window icon is loaded each time the loader is called, not when it is made.
  return [] { return win32::load_default_window_icon(); };
}

}  // namespace mirel::host
