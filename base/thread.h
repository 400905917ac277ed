#pragma once
// Runs work on a named thread with a given stack reservation and hands its
// result, or its exception, back through the join.

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace mirel {

// The thread could not be created; what() is the fatal start-up message,
// "unable to create thread with <size> stack: " followed by the system error.
struct ThreadSpawnError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Starts `body` on a new thread named `name` with `stack_bytes` of stack
// reserved, and waits for it. Throws ThreadSpawnError when the system refuses.
void start_and_join(const std::string& name, std::size_t stack_bytes, std::function<void()> body);

// "8MiB" for 8,388,608 bytes: the size as the spawn error names it.
std::string stack_size_text(std::size_t bytes);

template <class F>
std::invoke_result_t<F> run_on_thread(const std::string& name, std::size_t stack_bytes, F&& f) {
  using R = std::invoke_result_t<F>;
  std::optional<R> result;
  std::exception_ptr error;
  start_and_join(name, stack_bytes, [&] {
    try {
      result.emplace(std::forward<F>(f)());
    } catch (...) {
      error = std::current_exception();
    }
  });
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace mirel
