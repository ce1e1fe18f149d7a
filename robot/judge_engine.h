// The cross-check of a contest: every log's clock offset, the contest period,
// duplicates, the pairing of each QSO with the partner's line, the verdict
// and the points of every QSO line, and each log's checked score. Points and
// duplicates follow the contest's rule book (rules/contest_rules.h).

#ifndef VELKARO_ROBOT_JUDGE_ENGINE_H_
#define VELKARO_ROBOT_JUDGE_ENGINE_H_

#include <string_view>
#include <vector>

#include "robot/judge_model.h"

namespace velkaro::robot {

// Judges `logs` (one per call: the caller has dropped older files of the
// same call). The result has one LogJudgement per log and one QsoJudgement
// per QSO line, in the same order.
Judgement Judge(const std::vector<JudgeLog>& logs, const JudgeOptions& options);

// True when `a` and `b` differ by one letter or digit added, removed or
// changed, or by two neighbours swapped.
bool IsCloseCall(std::string_view a, std::string_view b);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_ENGINE_H_
