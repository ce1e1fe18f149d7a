// Days of the proleptic Gregorian calendar counted from 1970-01-01, both
// ways, for any year the 64-bit count holds (negative days and years
// included). Shared by the date text and the log checks of the tools.

#ifndef VELKARO_BASE_CIVIL_DATE_H_
#define VELKARO_BASE_CIVIL_DATE_H_

#include <cstdint>

namespace velkaro {

// Days since 1970-01-01 of year `y`, month `m` (1-12), day `d` (1-31).
// Example: DaysFromCivil(2025, 5, 25) is 20233.
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse: the date of day `z` counted from 1970-01-01.
constexpr void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

}  // namespace velkaro

#endif  // VELKARO_BASE_CIVIL_DATE_H_
