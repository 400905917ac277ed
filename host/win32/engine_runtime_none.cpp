// The build without the engine vendor's SDK: there is no binding, so no
// runtime can be used. A binding built against the SDK replaces this file.
#include "host/win32/engine_runtime.h"

namespace mirel::host::win32 {

std::unique_ptr<EngineRuntime> find_engine_runtime() { return nullptr; }

}  // namespace mirel::host::win32
