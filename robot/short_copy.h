// Copying the short texts of QSO lines (a call, a number, a date: mostly 2 to
// 12 bytes), of which the judge copies tens of millions: a call to memcpy
// with a length known only at run time costs more than such a copy.

#ifndef VELKARO_ROBOT_SHORT_COPY_H_
#define VELKARO_ROBOT_SHORT_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velkaro::robot {

// Copies n bytes from `from` to `to` (not overlapping), reading and writing
// nothing outside them: two overlapping words for 4 to 16 bytes.
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_SHORT_COPY_H_
