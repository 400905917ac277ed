#pragma once
// The Windows browser engine as the window host reaches it. A binding to the
// engine is built only where the engine vendor's SDK is present; without one
// no runtime is ever found and start-up takes the missing-runtime path.

#include <windows.h>

#include <memory>

#include "host/browser_args.h"
#include "host/win32/native_webview.h"

namespace mirel::host::win32 {

class EngineRuntime {
 public:
  virtual ~EngineRuntime() = default;
  // Creates the engine's environment from the start-up record (no browser
  // executable folder), waiting for its completion while the thread's
  // messages are dispatched, then a controller filling `host_window`, and
  // returns its webview. Throws EngineError when the engine refuses.
  virtual std::unique_ptr<NativeWebview> create_webview(HWND host_window, const EngineStartup& startup) = 0;
};

// An installed runtime available to this user, or nothing.
std::unique_ptr<EngineRuntime> find_engine_runtime();

}  // namespace mirel::host::win32
