#pragma once
// The Windows browser engine as the window host reaches it. A binding to the
// engine is built only where the engine vendor's SDK is present; without one
// no runtime is ever found and start-up takes the missing-runtime path.

#include <windows.h>

#include <memory>

#include "host/browser_args.h"

namespace mirel::host::win32 {

class EngineRuntime {
 public:
  virtual ~EngineRuntime() = default;
  // Creates the webview inside `parent` from the start-up record; throws
  // when the engine refuses.
  virtual void create_webview(HWND parent, const EngineStartup& startup) = 0;
};

// An installed runtime available to this user, or nothing.
std::unique_ptr<EngineRuntime> find_engine_runtime();

}  // namespace mirel::host::win32
