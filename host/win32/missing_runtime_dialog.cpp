/*
 * Builds the missing-runtime text, with the download page as an <A> link, and shows it in a task
 * dialog. The notification callback hands a clicked link to the shell to open.
 */
#include "host/win32/missing_runtime_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

namespace mirel::host::win32 {
namespace {

HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) noexcept {
  // lparam is the clicked link's href text. Any href in the content is passed to ShellExecuteW,
  // not only the download page.
  if (notification == TDN_HYPERLINK_CLICKED && lparam)
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(lparam), nullptr, nullptr, SW_SHOWNORMAL);
  return S_OK;
}

}  // namespace

std::wstring missing_runtime_text() {
  std::wstring url = kRuntimeDownloadUrl;
  // The same address serves as both the href and the visible link text. The markup works only with
  // TDF_ENABLE_HYPERLINKS, which the dialog sets.
  return L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from <A href=\"" + url +
         L"\">" + url +
         L"</A>\n\nYou may have it installed on another user account, but it is not available for this one.\n";
}

void show_missing_runtime_dialog() {
  std::wstring text = missing_runtime_text();
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  // text outlives the blocking TaskDialogIndirect call, so the pointer stays valid throughout.
  config.pszContent = text.c_str();
  config.pfCallback = on_notification;
  // A dialog that cannot be shown changes nothing: setup fails either way.
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace mirel::host::win32
