#pragma once
// A small pool of worker threads for work that must not run on the thread
// that asked for it. Threads start when the first job arrives, so a process
// that never hands out work never starts them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mirel {

class WorkerPool {
 public:
  using Job = std::function<void()>;

  // `threads` workers (at least one) once the first job is submitted.
  explicit WorkerPool(unsigned threads);
  // Runs every job already queued, then joins the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `job` to run on a worker. An exception leaving a job is caught and
  // logged at error level; the worker goes on. Throws std::system_error when
  // no worker thread could be started, and the job is then not queued.
  void submit(Job job);

  // The process-wide pool: as many workers as the machine has cores, between
  // one and four.
  static WorkerPool& shared();

 private:
  void start_locked();
  void work();

  const unsigned size_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace mirel
