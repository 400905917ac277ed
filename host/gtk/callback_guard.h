#pragma once
// No exception may unwind through GTK or GLib frames. Every callback runs
// its body through a guard that keeps the first exception and stops the
// loop; the loop's runner rethrows it once the loop has returned.

#include <exception>
#include <utility>

namespace mirel::host::gtk {

class CallbackGuard {
 public:
  template <class F>
  void operator()(F&& body) noexcept {
    try {
      std::forward<F>(body)();
    } catch (...) {
      if (!pending_) pending_ = std::current_exception();
      stop_();
    }
  }

  void set_stop(void (*stop)()) { stop_ = stop; }
  void rethrow_pending() {
    if (auto e = std::exchange(pending_, nullptr)) std::rethrow_exception(e);
  }

 private:
  std::exception_ptr pending_;
  void (*stop_)() = [] {};
};

}  // namespace mirel::host::gtk
