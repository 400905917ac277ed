/*
 * Queues closures under a mutex and wakes the main thread by posting a private message to a
 * message-only window the queue owns. The window procedure finds the queue through GWLP_USERDATA
 * and drains it on the main thread. Because the wakeup is an ordinary posted message, any loop
 * dispatching that thread's messages runs the work. The destructor clears the back pointer before
 * destroying the window.
 */
#include "host/win32/main_thread_queue.h"

#include <stdexcept>

#include "host/win32/text.h"

namespace mirel::host::win32 {
namespace {

constexpr wchar_t kClass[] = L"Mirel Main Thread Queue";
constexpr UINT kRun = WM_APP + 2;

}  // namespace

MainThreadQueue::MainThreadQueue() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // The class is registered by the first queue in the process; later queues reuse it.
  if (!GetClassInfoExW(instance, kClass, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MainThreadQueue::procedure;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc))
      throw std::runtime_error("failed to register the main thread queue: " + system_message(GetLastError()));
  }
  // HWND_MESSAGE makes the window message-only: it is never shown and only receives messages sent
  // or posted to it.
  window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!window_) throw std::runtime_error("failed to create the main thread queue: " + system_message(GetLastError()));
  // Until this is set, a kRun message finds no queue and is ignored.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MainThreadQueue::~MainThreadQueue() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void MainThreadQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  // Posted after the lock is released. There is one message per item, but one drain empties
  // everything, so later messages may find the deque empty and return at once.
  PostMessageW(window_, kRun, 0, 0);
}

void MainThreadQueue::drain() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      // The lock is dropped before the work runs, so work may post more items, and this same loop
      // picks them up.
      if (work_.empty()) return;
      work = std::move(work_.front());
      work_.pop_front();
    }
    work();
  }
}

LRESULT CALLBACK MainThreadQueue::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == kRun) {
    if (auto* queue = reinterpret_cast<MainThreadQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) queue->drain();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace mirel::host::win32
