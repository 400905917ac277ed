// Looks at the program under test from another process of the same Wine
// session and prints what it finds, one "key=value" line each:
//   probe window <title>   the top-level window: class, client size, DPI,
//                          visibility and its small icon's pixels
//   probe dialog <title>   a dialog: owner, each control's class and text,
//                          and the screen rectangles of its OK button and link
//   probe resize <title> <width> <height>
//                          asks the window for that outer size, as a user's
//                          drag would, and prints the client size it took
// Exit code 1 when no such window exists.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

std::wstring text_of(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

std::wstring class_of(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

// The icon's colour pixels as RGBA, and its size.
std::vector<unsigned char> icon_rgba(HICON icon, int& width, int& height) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {};
  BITMAP bm{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  width = bm.bmWidth;
  height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
  std::vector<unsigned char> px(static_cast<std::size_t>(width) * height * 4);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (info.hbmColor) GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(height), px.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) std::swap(px[i], px[i + 2]);
  return px;
}

std::string hex(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

int window(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  std::printf("class=%s\n", narrow(class_of(hwnd)).c_str());
  std::printf("client=%ldx%ld\n", client.right - client.left, client.bottom - client.top);
  std::printf("visible=%d\n", IsWindowVisible(hwnd) ? 1 : 0);
  std::printf("style_resizable=%d\n", (GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME) ? 1 : 0);
  HDC screen = GetDC(nullptr);
  std::printf("dpi=%d\n", GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
  int w = 0, h = 0;
  auto px = icon_rgba(icon, w, h);
  std::printf("small_icon=%dx%d\n", w, h);
  std::printf("small_icon_rgba=%s\n", hex(px).c_str());
  return 0;
}

BOOL CALLBACK print_control(HWND child, LPARAM) {
  std::string cls = narrow(class_of(child));
  std::printf("control=%s|%s\n", cls.c_str(), escaped(narrow(text_of(child))).c_str());
  if (cls == "Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
    std::printf("icon_control=%d\n", SendMessageW(child, STM_GETICON, 0, 0) ? 1 : 0);
  if (cls == "SysLink") {
    RECT r{};
    GetWindowRect(child, &r);
    std::printf("link_control=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  }
  if (cls == "Button" && text_of(child) == L"OK") {
    RECT r{};
    GetWindowRect(child, &r);
    std::printf("ok_button=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  }
  return TRUE;
}

int dialog(HWND hwnd) {
  std::printf("owner=%d\n", GetWindow(hwnd, GW_OWNER) ? 1 : 0);
  std::printf("visible=%d\n", IsWindowVisible(hwnd) ? 1 : 0);
  EnumChildWindows(hwnd, print_control, 0);
  return 0;
}

int resize(HWND hwnd, int width, int height) {
  SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(hwnd, &client);
  std::printf("client=%ldx%ld\n", client.right - client.left, client.bottom - client.top);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Sizes as the program, which is DPI-aware, sees them: not scaled.
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
    set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
  if (argc < 3) return 2;
  std::wstring what = argv[1];
  HWND hwnd = nullptr;
  if (what == L"window" || what == L"resize") hwnd = FindWindowW(nullptr, argv[2]);
  if (what == L"dialog") hwnd = FindWindowW(L"#32770", argv[2]);
  if (!hwnd) return 1;
  int rc = 2;
  if (what == L"window") rc = window(hwnd);
  if (what == L"dialog") rc = dialog(hwnd);
  if (what == L"resize" && argc == 5) rc = resize(hwnd, _wtoi(argv[3]), _wtoi(argv[4]));
  std::fflush(stdout);
  return rc;
}
