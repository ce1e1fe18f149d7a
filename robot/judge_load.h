// Reading a folder of received logs for the judge: every file is read and
// checked as "check" does (both cores at work), reduced to the judge's
// compact form, and one log is kept per call. What cannot be judged, and
// files that another file of the same call replaces, become messages.

#ifndef VELKARO_ROBOT_JUDGE_LOAD_H_
#define VELKARO_ROBOT_JUDGE_LOAD_H_

#include <string>
#include <vector>

#include "robot/cabrillo_reader.h"
#include "robot/judge_model.h"
#include "robot/log_check.h"

namespace velkaro::robot {

struct LoadedContest {
  std::vector<JudgeLog> logs;         // one per call, in file name order
  std::vector<std::string> messages;  // "FILE: what is wrong", UTF-8
};

// Reads every regular file directly inside `dir` with `threads` threads (at
// least one). When two files carry the same CALLSIGN:, a log of this
// contest counts before a log of another, then the newer one (by
// modification time, then by name) counts. False, with `*error`, only when
// the folder itself cannot be read; unreadable or empty files and logs of
// another contest are messages, and the rest is read.
bool LoadContest(const std::string& dir, const CheckOptions& check, int threads,
                 LoadedContest* out, std::string* error);

// One read log, with the check's verdict on each QSO line, in the judge's
// form. The call is CALLSIGN:, or when that is missing the call most QSO
// lines give as their own; empty when neither exists. Worked calls are
// kept in upper case.
JudgeLog ToJudgeLog(const std::string& file, const CabrilloLog& log, const LogCheck& check);
JudgeLog ToJudgeLog(const std::string& file, const CabrilloLogView& log, const LogCheck& check);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_LOAD_H_
