/*
 * Runs queued jobs on threads that start lazily. The first submit starts the workers under the
 * lock, and every submit queues its job and wakes one worker. Each worker loops in work, taking
 * jobs from the front of the shared queue. The destructor sets stopping_ and wakes all workers,
 * which keep draining the queue and exit only once it is empty.
 */
#include "base/worker_pool.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "base/log.h"

namespace mirel {

WorkerPool::WorkerPool(unsigned threads) : size_(std::max(1u, threads)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::start_locked() {
  for (unsigned i = 0; i < size_; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer workers than asked for still do the work; none at all cannot.
      if (threads_.empty()) throw;
      break;
    }
  }
}

void WorkerPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (threads_.empty()) start_locked();
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to run
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      // The job runs outside the lock, so a long job does not block other workers or submit.
      job();
    } catch (const std::exception& e) {
      log::error(std::string("worker job failed: ") + e.what());
    } catch (...) {
      log::error("worker job failed");
    }
  }
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  return pool;
}

}  // namespace mirel
