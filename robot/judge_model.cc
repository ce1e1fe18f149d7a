// Verdict names and QSO texts of the judge's data.

#include "robot/judge_model.h"

namespace velkaro::robot {

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk: return "ok";
    case Verdict::kUnique: return "unique";
    case Verdict::kBustedCall: return "busted-call";
    case Verdict::kBustedExchange: return "busted-exchange";
    case Verdict::kNil: return "nil";
    case Verdict::kDupe: return "dupe";
    case Verdict::kOutsidePeriod: return "outside-period";
    case Verdict::kInvalid: return "invalid";
  }
  return "invalid";
}

void JudgeLog::AddQso(int line, const std::string_view (&fields)[kJudgeFieldCount], bool invalid,
                      int64_t minute, JudgeMode mode) {
  JudgeQso q;
  q.minute = minute;
  q.mode = mode;
  q.line = line;
  q.text = static_cast<uint32_t>(texts.size());
  q.invalid = invalid;
  for (int i = 0; i < kJudgeFieldCount; ++i) {
    const std::string_view f = fields[i].substr(0, 65535);
    q.length[i] = static_cast<uint16_t>(f.size());
    texts.append(f);
  }
  qsos.push_back(q);
}

}  // namespace velkaro::robot
