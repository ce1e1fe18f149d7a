// Verdict names and QSO texts of the judge's data.

#include "robot/judge_model.h"

#include <algorithm>
#include <cstring>

#include "robot/short_copy.h"

namespace velkaro::robot {

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk:
      return "ok";
    case Verdict::kUnique:
      return "unique";
    case Verdict::kBustedCall:
      return "busted-call";
    case Verdict::kBustedExchange:
      return "busted-exchange";
    case Verdict::kNil:
      return "nil";
    case Verdict::kDupe:
      return "dupe";
    case Verdict::kOutsidePeriod:
      return "outside-period";
    case Verdict::kInvalid:
      return "invalid";
  }
  return "invalid";
}

void JudgeLog::AddQso(int line, const std::string_view (&fields)[kJudgeFieldCount],
                      bool invalid, Minutes minute, rules::ContestMode mode) {
  // Filled in place: a copy of a record built on the stack field by field
  // would read back stores of other widths, which stalls.
  JudgeQso& q = qsos.emplace_back();
  q.minute = minute;
  q.mode = mode;
  q.line = line;
  q.text = static_cast<uint32_t>(text_used);
  q.invalid = invalid;
  size_t total = 0;
  for (int i = 0; i < kJudgeFieldCount; ++i) {
    q.length[i] = static_cast<uint16_t>(std::min<size_t>(fields[i].size(), 65535));
    total += q.length[i];
  }
  // A copy per field, and now and then a resize (which clears the new
  // bytes): a log's lines pass through here, and its reader reserves room
  // for them all.
  text_used += total;
  if (texts.size() < text_used + kTextSlack)
    texts.resize(std::max(text_used + kTextSlack, texts.capacity()));
  char* at = texts.data() + q.text;
  for (int i = 0; i < kJudgeFieldCount; ++i) {
    CopyShort(at, fields[i].data(), q.length[i]);  // data() may be null when empty
    at += q.length[i];
  }
}

}  // namespace velkaro::robot
