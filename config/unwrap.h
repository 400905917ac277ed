#pragma once
// Built-in values that fail to parse stop start-up with one fixed message
// shape, whatever the parser.

#include <stdexcept>
#include <string>
#include <utility>

#include "base/result.h"

namespace mirel::config {

template <class E>
std::string describe(const E& e) {
  if constexpr (requires { e.description; })
    return e.description;
  else
    return std::string(e);
}

template <class T, class E>
T unwrap(Result<T, E> r) {
  if (!r) throw std::runtime_error("called `Result::unwrap()` on an `Err` value: " + describe(r.error()));
  return std::move(r).value();
}

}  // namespace mirel::config
