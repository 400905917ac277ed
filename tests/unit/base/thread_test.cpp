/*
 * Tests run_on_thread, which runs a callable on a new thread with the given name and stack size
 * and hands back its result or exception after joining. Also tests start_and_join's error when
 * creation fails, and stack_size_text's formatting.
 */
#include "base/thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace mirel {
namespace {

constexpr std::size_t k8MiB = 8 * 1024 * 1024;

TEST(NamedThread, ResultTravelsBackThroughTheJoin) {
  EXPECT_EQ(run_on_thread("worker", k8MiB, [] { return std::string("built"); }), "built");
}

TEST(NamedThread, ExceptionTravelsBackThroughTheJoin) {
  try {
    // Catching ThreadSpawnError first tells a body failure wrongly reported as a spawn failure
    // apart from the original exception.
    run_on_thread("worker", k8MiB, []() -> int { throw std::runtime_error("boom"); });
    FAIL() << "no exception";
  } catch (const ThreadSpawnError&) {
    FAIL() << "a failure of the body is not a spawn failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
}

TEST(NamedThread, TheStackReservationIsUsable) {
  // Touch most of the 8 MiB: a default-sized stack would fault here.
  auto sum = run_on_thread("deep", k8MiB, [] {
    // volatile keeps the writes and reads from being optimised away, so each 4 KiB page of the 7
    // MiB array is really touched.
    volatile std::uint8_t big[7 * 1024 * 1024];
    for (std::size_t i = 0; i < sizeof big; i += 4096) big[i] = static_cast<std::uint8_t>(i / 4096 + 1);
    std::uint64_t s = 0;
    for (std::size_t i = 0; i < sizeof big; i += 4096) s += big[i];
    return s;
  });
  // Each page holds its index plus 1, so a sum above zero shows the loop ran.
  EXPECT_GT(sum, 0u);
}

#ifndef _WIN32
TEST(NamedThread, CarriesItsName) {
  auto name = run_on_thread("mirel-context", k8MiB, [] {
    char buf[16] = {};
    // A buffer of 16 matches the thread-name limit including the terminator; the 13-character name
    // fits.
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    return std::string(buf);
  });
  EXPECT_EQ(name, "mirel-context");
}

TEST(NamedThread, RefusedCreationIsTheFatalSpawnMessage) {
  // No system grants a stack this large, so creation itself fails.
  const std::size_t absurd = std::size_t{1} << 62;
  try {
    start_and_join("worker", absurd, [] {});
    FAIL() << "thread was created";
  } catch (const ThreadSpawnError& e) {
    std::string what = e.what();
    // rfind(..., 0) == 0 checks that the message starts with this prefix; the system's reason
    // follows it.
    EXPECT_EQ(what.rfind("unable to create thread with " + stack_size_text(absurd) + " stack: ", 0), 0u) << what;
  }
}
#endif

TEST(NamedThread, StackSizeText) {
  // Exact multiples print in the largest binary unit; 1000 is not a multiple of 1024, so it stays
  // in bytes.
  EXPECT_EQ(stack_size_text(k8MiB), "8MiB");
  EXPECT_EQ(stack_size_text(1024), "1KiB");
  EXPECT_EQ(stack_size_text(1000), "1000B");
}

}  // namespace
}  // namespace mirel
