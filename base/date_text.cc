// Day counts to calendar text, without the platform's variant library.

#include "base/date_text.h"

#include <charconv>
#include <cmath>

#include "base/civil_date.h"

namespace velkaro {
namespace {

// The platform accepts day counts strictly between these (1 January 100 and
// 31 December 9999, each widened by one day).
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;
constexpr int64_t kSecondsPerDay = 86400;

// Day 0 of the OLE count, 1899-12-30, counted from 1970-01-01.
constexpr int64_t kOleEpochFromUnix = -25569;

void AppendTwoDigits(std::string* out, int value) {
  out->push_back(static_cast<char>('0' + value / 10 % 10));
  out->push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

bool SplitDayCount(double days, CalendarTime* out) {
  if (!(days > kFirstDay - 1.0 && days < kLastDay + 1.0)) return false;
  // The whole part counts days toward zero; the fraction, without its sign, is
  // the time of day. Whole minutes arrive a hair short in binary floating
  // point, so the seconds are rounded, as the platform does.
  const double whole = std::trunc(days);
  int64_t seconds = std::llround(std::fabs(days - whole) * kSecondsPerDay);
  int64_t day = static_cast<int64_t>(whole);
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++day;
  }
  int64_t year = 0;
  CivilFromDays(day + kOleEpochFromUnix, &year, &out->month, &out->day);
  out->year = static_cast<int>(year);  // 100 to 9999 within the range above
  out->hour = static_cast<int>(seconds / 3600);
  out->minute = static_cast<int>(seconds / 60 % 60);
  out->second = static_cast<int>(seconds % 60);
  return true;
}

std::string FormatDateTime(const OleDate& date, const std::string& pattern) {
  if (date.status == OleDate::kNull) return std::string();
  CalendarTime t;
  // Only the two statuses the record defines besides "valid" are special; a
  // record with any other status value carries a day count like a valid one.
  if (date.status == OleDate::kInvalid || !SplitDayCount(date.days, &t)) {
    return kInvalidDateText;
  }
  constexpr size_t kMaxLength = 255;
  std::string out;
  out.reserve(pattern.size() + 8);
  for (size_t i = 0; i < pattern.size() && out.size() < kMaxLength; ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out.push_back(pattern[i]);
      continue;
    }
    switch (pattern[i + 1]) {
      case 'Y': {
        // Four digits for every year of the calendar (100 to 9999), so that
        // the date keeps its width in a Cabrillo line's columns.
        char year[16];
        const auto end = std::to_chars(year, year + sizeof year, t.year).ptr;
        const size_t digits = static_cast<size_t>(end - year);
        if (digits < 4) out.append(4 - digits, '0');
        out.append(year, end);
        break;
      }
      case 'm':
        AppendTwoDigits(&out, t.month);
        break;
      case 'd':
        AppendTwoDigits(&out, t.day);
        break;
      case 'H':
        AppendTwoDigits(&out, t.hour);
        break;
      case 'M':
        AppendTwoDigits(&out, t.minute);
        break;
      default:
        out.push_back(pattern[i]);
        continue;  // an unknown directive is copied as it stands
    }
    ++i;
  }
  if (out.size() > kMaxLength) out.resize(kMaxLength);
  return out;
}

}  // namespace velkaro
