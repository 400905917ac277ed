#pragma once
// Carries work from any thread to the main thread's message loop, through a
// message-only window, so that it also runs inside modal loops.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace mirel::host::win32 {

class MainThreadQueue {
 public:
  // On the main thread.
  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // From any thread; `work` runs on the main thread when its loop next
  // dispatches messages. Work must not throw.
  void post(std::function<void()> work);

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  void drain();

  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> work_;
};

}  // namespace mirel::host::win32
