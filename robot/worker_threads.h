// The robot's threads: the calling thread and count - 1 others run one body,
// each with its own number, and the call returns when all have finished.

#ifndef VELKARO_ROBOT_WORKER_THREADS_H_
#define VELKARO_ROBOT_WORKER_THREADS_H_

#include <thread>
#include <vector>

namespace velkaro::robot {

// Runs body(worker) for worker 0 to count - 1 at once, worker 0 on the
// calling thread (which always runs, even when count is below one).
template <typename Body>
void RunOnThreads(int count, const Body& body) {
  std::vector<std::thread> pool;
  for (int worker = 1; worker < count; ++worker)
    pool.emplace_back([&body, worker] { body(worker); });
  body(0);
  for (std::thread& thread : pool) thread.join();
}

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_WORKER_THREADS_H_
