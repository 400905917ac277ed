#pragma once
// The one start-up failure the user sees: no browser engine runtime.

#include <string>

namespace mirel::host::win32 {

inline constexpr wchar_t kRuntimeDownloadUrl[] = L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// The dialog's text, with the download page as a hyperlink.
std::wstring missing_runtime_text();

// Shows the task dialog (no owner, "Error", error icon, one OK button,
// Escape closes it) and returns once the user has dismissed it. A click on
// the link opens it in the user's browser and leaves the dialog open.
void show_missing_runtime_dialog();

}  // namespace mirel::host::win32
