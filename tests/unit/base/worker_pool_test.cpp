#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace mirel {
namespace {

TEST(WorkerPool, RunsEveryJobOnItsWorkersAndSurvivesFailingJobs) {
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  const auto caller = std::this_thread::get_id();
  {
    WorkerPool pool(3);
    for (int i = 0; i < 200; ++i) {
      pool.submit([&, i] {
        {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++ran;
        if (i % 10 == 0) throw std::runtime_error("job failed");
        if (i % 10 == 1) throw 7;
      });
    }
  }  // the destructor runs what is still queued
  EXPECT_EQ(ran, 200);
  EXPECT_FALSE(threads.count(caller));
  EXPECT_LE(threads.size(), 3u);
}

TEST(WorkerPool, DestructionFinishesQueuedWorkAndNeedsNoWorkers) {
  // A pool that never received work has no worker to join; one that did
  // finishes its job even when destroyed right after handing it out.
  { WorkerPool idle(4); }
  std::atomic<bool> ran{false};
  {
    WorkerPool pool(1);
    pool.submit([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ran = true;
    });
  }
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace mirel
