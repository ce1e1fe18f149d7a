// The 64-bit tick count built from 32-bit readings, across the wrap of the
// 32-bit count every 49.7 days.

#include "port/tick_count64.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velkaro::win32 {
namespace {

TEST(TickCount64Test, CountsTheWrapsOfTheReadings) {
  struct Case {
    uint64_t last;
    uint32_t now;
    uint64_t want;
  } cases[] = {
      {0, 0, 0},
      {0, 5, 5},
      {5, 5, 5},                                  // the same reading again
      {0xFFFFFFF0, 0xFFFFFFFF, 0xFFFFFFFF},       // just before the wrap
      {0xFFFFFFF0, 0x10, 0x100000010},            // across the first wrap
      {0x100000010, 0x20, 0x100000020},           // after it
      {0x1FFFFFFFF, 0, 0x200000000},              // across the second
      {0x3000000AB, 0xAA, 0x4000000AA},           // one ms lower: a whole turn
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendTickCount(c.last, c.now), c.want) << std::hex << c.last << " " << c.now;
  }
}

TEST(TickCount64Test, ReadingsAcrossManyWrapsKeepCounting) {
  // Readings every 2^31 + 1 ms, well within the 49.7-day limit.
  uint64_t count = 0;
  uint64_t truth = 0;
  for (int i = 0; i < 20; ++i) {
    truth += 0x80000001ULL;
    count = ExtendTickCount(count, static_cast<uint32_t>(truth));
    ASSERT_EQ(count, truth) << i;
  }
}

}  // namespace
}  // namespace velkaro::win32
