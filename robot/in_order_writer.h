// Parts of one output made by several threads, finished in any order, and
// written in their order: a thread with a part waits until every earlier
// part is written, then writes its own. Parts are numbered 0, 1, 2, ... and
// each must be written once, or the threads with later parts wait for ever.

#ifndef VELKARO_ROBOT_IN_ORDER_WRITER_H_
#define VELKARO_ROBOT_IN_ORDER_WRITER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string_view>

namespace velkaro::robot {

class InOrderWriter {
 public:
  explicit InOrderWriter(std::ostream& out) : out_(out) {}

  // Writes part `index` once parts 0 to index - 1 are written.
  void Write(size_t index, std::string_view bytes) {
    std::unique_lock<std::mutex> lock(lock_);
    turn_changed_.wait(lock, [&] { return turn_ == index; });
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ++turn_;
    turn_changed_.notify_all();
  }

 private:
  std::ostream& out_;
  std::mutex lock_;
  std::condition_variable turn_changed_;
  size_t turn_ = 0;  // the part to be written next
};

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_IN_ORDER_WRITER_H_
