#include "base/thread.h"

#include <climits>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <pthread.h>
#endif

namespace mirel {
namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

#ifdef _WIN32
unsigned __stdcall trampoline(void* p) {
  std::unique_ptr<Start> start(static_cast<Start*>(p));
  // SetThreadDescription exists from Windows 10 1607 on; look it up so that
  // older systems still run.
  using SetDesc = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (auto fn = reinterpret_cast<SetDesc>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")))) {
    std::wstring wide(start->name.begin(), start->name.end());
    fn(GetCurrentThread(), wide.c_str());
  }
  start->body();
  return 0;
}
#else
void* trampoline(void* p) {
  std::unique_ptr<Start> start(static_cast<Start*>(p));
  // Linux limits thread names to 15 characters; a longer name is cut, never refused.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  start->body();
  return nullptr;
}
#endif

}  // namespace

std::string stack_size_text(std::size_t bytes) {
  constexpr std::size_t mib = 1024 * 1024;
  if (bytes % mib == 0) return std::to_string(bytes / mib) + "MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + "KiB";
  return std::to_string(bytes) + "B";
}

void start_and_join(const std::string& name, std::size_t stack_bytes, std::function<void()> body) {
  auto prefix = "unable to create thread with " + stack_size_text(stack_bytes) + " stack: ";
  auto start = std::make_unique<Start>(Start{name, std::move(body)});
#ifdef _WIN32
  // _beginthreadex takes the size as 32 bits: a larger reservation would be
  // cut to a small one (0 even, the default) instead of being refused.
  if (stack_bytes > UINT_MAX) {
    auto err = std::error_code(ERROR_NOT_ENOUGH_MEMORY, std::system_category());
    throw ThreadSpawnError(prefix + err.message());
  }
  auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), trampoline,
                                                        start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!handle) {
    auto err = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    throw ThreadSpawnError(prefix + err.message());
  }
  start.release();
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
#else
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, trampoline, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) throw ThreadSpawnError(prefix + std::generic_category().message(rc) + " (os error " + std::to_string(rc) + ")");
  start.release();
  pthread_join(thread, nullptr);
#endif
}

}  // namespace mirel
