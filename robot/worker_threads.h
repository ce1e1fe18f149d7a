// The robot's threads: the calling thread and count - 1 others run one body,
// each with its own number, and the call returns when all have finished.

#ifndef VELKARO_ROBOT_WORKER_THREADS_H_
#define VELKARO_ROBOT_WORKER_THREADS_H_

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velkaro::robot {

// Runs body(worker) for worker 0 to count - 1 at once, worker 0 on the
// calling thread (which always runs, even when count is below one). A worker
// whose thread cannot be started runs on the calling thread after worker 0.
// An exception in any worker (a contest too large for the memory, say) is
// thrown here once every worker has finished: the others finish their work,
// so a body must not wait for a worker that may have failed.
template <typename Body>
void RunOnThreads(int count, const Body& body) {
  std::mutex failed;
  std::exception_ptr first_failure;
  auto run = [&](int worker) noexcept {
    try {
      body(worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failed);
      if (!first_failure) first_failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  int started = 1;
  try {
    pool.reserve(static_cast<size_t>(count > 1 ? count - 1 : 0));
    for (; started < count; ++started) pool.emplace_back(run, started);
  } catch (const std::exception&) {
    // Out of threads or memory: the rest run here.
  }
  run(0);
  for (std::thread& thread : pool) thread.join();
  for (int worker = started; worker < count; ++worker) run(worker);
  if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_WORKER_THREADS_H_
