// The 64-bit millisecond count since start-up, built from successive readings
// of the 32-bit one, for Windows versions that have only the latter (XP; see
// port/win32_xp_imports.cc). Pure arithmetic, no platform header.

#ifndef VELKARO_PORT_TICK_COUNT64_H_
#define VELKARO_PORT_TICK_COUNT64_H_

#include <cstdint>

namespace velkaro::win32 {

// The 64-bit count for the 32-bit reading `now`, given `last`, the 64-bit
// count returned before (0 at first). The high half counts how often the
// 32-bit count wrapped: a reading below the low half of `last` means one more
// wrap. REQUIRES: readings less than 2^32 ms (49.7 days) apart.
constexpr uint64_t ExtendTickCount(uint64_t last, uint32_t now) {
  uint64_t wraps = last & 0xFFFFFFFF00000000ULL;
  if (now < static_cast<uint32_t>(last)) wraps += 0x100000000ULL;
  return wraps | now;
}

}  // namespace velkaro::win32

#endif  // VELKARO_PORT_TICK_COUNT64_H_
