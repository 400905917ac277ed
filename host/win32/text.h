#pragma once
// UTF-8 (the program's text) to and from UTF-16 (the system's), and the
// system's description of an error code.

#include <windows.h>

#include <string>
#include <string_view>

namespace mirel::host::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for a Win32 error or HRESULT, without the trailing
// line break; a fixed text when the system has none.
std::string system_message(DWORD code);

}  // namespace mirel::host::win32
