// The contest judge's data: every received log reduced to what the
// cross-check needs (header texts and one compact record per QSO line, the
// line's texts kept back to back in one buffer per log), the judge's options,
// and what it decides for every QSO and every log.

#ifndef VELKARO_ROBOT_JUDGE_MODEL_H_
#define VELKARO_ROBOT_JUDGE_MODEL_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "robot/log_check.h"
#include "rules/contest_rules.h"

namespace velkaro::robot {

// The verdict on one QSO line, in the order the report groups them.
enum class Verdict : uint8_t {
  kOk,
  kUnique,
  kBustedCall,
  kBustedExchange,
  kNil,
  kDupe,
  kOutsidePeriod,
  kInvalid,
};
inline constexpr int kVerdictCount = 8;

// "ok", "dupe", "nil", "busted-call", "busted-exchange", "unique",
// "outside-period", "invalid".
std::string_view VerdictName(Verdict verdict);

// The texts of one QSO line, as logged (UTF-8).
enum class JudgeField : uint8_t {
  kDate,  // YYYY-MM-DD
  kTime,  // HHMM
  kMode,  // Cabrillo mode code: CW, PH, RY
  kFreq,
  kNrSent,
  kCall,  // the worked call
  kNrRcvd,
  kProblem,  // the checker's error for the line; empty when it has none
};
inline constexpr int kJudgeFieldCount = 8;

// One QSO line of a log. Texts live in JudgeLog::texts.
struct JudgeQso {
  Minutes minute = kNoTime;  // as the check read the date and time
  int32_t line = 0;          // 1-based line number in the log's file
  uint32_t text = 0;         // offset of the first field in JudgeLog::texts
  uint16_t length[kJudgeFieldCount] = {};
  rules::ContestMode mode = rules::ContestMode::kNone;  // as the check read it
  bool invalid = false;  // the checker reports an error on this line
};

struct JudgeLog {
  std::string file;               // the file name, as shown in messages
  std::string call;               // CALLSIGN:
  std::string category_operator;  // CATEGORY-OPERATOR: (upper case)
  std::string category_mode;      // CATEGORY-MODE: (upper case)
  std::string name;
  std::string club;
  std::optional<long long> claimed;  // CLAIMED-SCORE:, when it is an integer
  // The QSO lines' fields back to back (the first `text_used` bytes), then
  // at least kTextSlack spare bytes, so that a short field can be copied in
  // one 16-byte block.
  std::string texts;
  size_t text_used = 0;
  static constexpr size_t kTextSlack = 16;
  std::vector<JudgeQso> qsos;

  // One field of QSO `q`.
  std::string_view Field(const JudgeQso& q, JudgeField field) const {
    uint32_t at = q.text;
    for (int i = 0; i < static_cast<int>(field); ++i) at += q.length[i];
    return std::string_view(texts).substr(at, q.length[static_cast<int>(field)]);
  }
  std::string_view Field(size_t qso, JudgeField field) const {
    return Field(qsos[qso], field);
  }

  // Appends a QSO line with the time and mode the check read; fields longer
  // than 65535 bytes are cut.
  void AddQso(int line, const std::string_view (&fields)[kJudgeFieldCount], bool invalid,
              Minutes minute, rules::ContestMode mode);

  // A check log takes part in the cross-check but is not ranked.
  bool IsCheckLog() const { return category_operator == "CHECKLOG"; }
};

struct JudgeOptions {
  int window = 3;    // minutes between matching QSOs, inclusive
  int min_logs = 3;  // logs a call without a log of its own must appear in
  int penalty = 0;   // times a QSO's points taken off for busted and nil
  bool clock_fix = true;
  bool both_ways = false;
  // The contest period in minutes since 1970-01-01 00:00 UTC, both ends
  // included; unset: the UTC day on which most valid QSO lines fall.
  std::optional<std::pair<int64_t, int64_t>> period;
  // The special stations allowed to give "PW"; unset: no list.
  std::optional<std::set<std::string>> stations;
  int threads = 1;  // threads for the passes over the logs
};

// What the judge decided for one QSO line.
struct QsoJudgement {
  int64_t minute = 0;        // corrected time, minutes since 1970 (valid lines)
  int32_t partner_log = -1;  // index into the judged logs
  int32_t partner_qso = -1;  // index into that log's qsos
  int32_t partner_line = 0;  // that QSO's line number
  int32_t points = 0;        // negative for penalties
  int32_t other_logs = 0;    // without a partner log: logs holding the call
  int32_t dupe_of = -1;      // for a dupe: index of the QSO it repeats
  Verdict verdict = Verdict::kInvalid;
  bool both_ways_denied = false;  // credit denied for the partner's error
  bool logged_as_other = false;   // the partner's line names another call
};

struct LogJudgement {
  int offset = 0;        // minutes the log's clock was ahead, subtracted
  int offset_pairs = 0;  // exactly matching pairs the offset was found from
  std::vector<QsoJudgement> qsos;
  long long points = 0;   // sum of positive points
  long long penalty = 0;  // sum of negative points (zero or less)
  int confirmed = 0;      // ok and matched in the partner's log
  long long Score() const { return points + penalty; }
};

struct Judgement {
  int64_t period_start = 0;
  int64_t period_end = 0;
  // False when no period was given and no valid QSO line tells it.
  bool period_found = true;
  std::vector<LogJudgement> logs;
};

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_MODEL_H_
