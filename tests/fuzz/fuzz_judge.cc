// Fuzzes the contest judge: a small contest of logs, read and checked as the
// judge loads them, cross-checked and written out in memory. Besides memory
// safety it checks what a sponsor relies on: every QSO line has one
// judgement; a partner named is a real line of another log that names this
// line back; a dupe repeats an earlier line that is no dupe; points agree
// with verdicts and totals with points; every text written is UTF-8 with one
// qsos.csv row per QSO line; and one thread or two judge alike.
//
// The input: two option bytes, then the logs, separated by NUL bytes.
//   byte 0: bits 0-2 window (minutes), 3 clock fix off, 4 --both-ways,
//           5 a special-station list, 6 a period of 0900-1100
//   byte 1: bits 0-1 --min-logs, 2-3 --penalty

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp1251.h"
#include "robot/cabrillo_reader.h"
#include "robot/judge_engine.h"
#include "robot/judge_load.h"
#include "robot/judge_report.h"
#include "robot/log_check.h"

namespace {

using namespace velkaro::robot;

constexpr size_t kMaxLogs = 8;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_judge: %s\n", what);
  std::abort();
}

bool Paired(Verdict verdict) {
  return verdict == Verdict::kOk || verdict == Verdict::kBustedExchange ||
         verdict == Verdict::kBustedCall;
}

void CheckJudgement(const std::vector<JudgeLog>& logs, const Judgement& judgement,
                    const JudgeOptions& options) {
  Require(judgement.logs.size() == logs.size(), "one judgement per log");
  for (size_t a = 0; a < logs.size(); ++a) {
    const LogJudgement& lj = judgement.logs[a];
    Require(lj.qsos.size() == logs[a].qsos.size(), "one judgement per QSO line");
    long long points = 0, penalty = 0;
    for (size_t i = 0; i < lj.qsos.size(); ++i) {
      const QsoJudgement& q = lj.qsos[i];
      if (q.partner_log >= 0) {
        Require(static_cast<size_t>(q.partner_log) < logs.size() &&
                    static_cast<size_t>(q.partner_log) != a,
                "a partner is another log");
        const auto& partner = judgement.logs[static_cast<size_t>(q.partner_log)];
        Require(q.partner_qso >= 0 &&
                    static_cast<size_t>(q.partner_qso) < partner.qsos.size(),
                "a partner's line is in its log");
        Require(q.partner_line == logs[static_cast<size_t>(q.partner_log)]
                                      .qsos[static_cast<size_t>(q.partner_qso)]
                                      .line,
                "the partner's line number names it");
        const QsoJudgement& back = partner.qsos[static_cast<size_t>(q.partner_qso)];
        Require(back.partner_log == static_cast<int32_t>(a) &&
                    back.partner_qso == static_cast<int32_t>(i),
                "the partner's line names this line back");
        Require(Paired(q.verdict), "only a paired verdict names a partner");
      }
      if (q.verdict == Verdict::kDupe) {
        Require(q.dupe_of >= 0 && static_cast<size_t>(q.dupe_of) < i,
                "a dupe repeats an earlier line");
        Require(lj.qsos[static_cast<size_t>(q.dupe_of)].verdict != Verdict::kDupe,
                "a dupe repeats a line that is no dupe");
      }
      if (q.points > 0) {
        Require(q.verdict == Verdict::kOk, "only an ok line scores");
        points += q.points;
      } else {
        penalty += q.points;
      }
      Require(q.points >= -3 * options.penalty && q.points <= 3, "points in range");
      if (q.verdict == Verdict::kInvalid)
        Require(q.points == 0, "an invalid line scores 0");
    }
    Require(lj.points == points && lj.penalty == penalty, "totals are the lines' sums");
  }
}

// Everything the judge writes, as one text.
std::string Written(const std::vector<JudgeLog>& logs, const Judgement& judgement,
                    const JudgeOptions& options) {
  const JudgedContest contest(logs, judgement, options);
  std::string out = QsosCsvHeader();
  AppendQsosCsv(contest, 0, logs.size(), &out);
  size_t rows = static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
  size_t lines = 0;
  for (const JudgeLog& log : logs) lines += log.qsos.size();
  // A detail or problem text never holds a line feed of its own, so rows are
  // lines (texts are quoted; a line feed inside one would show here).
  Require(rows == lines + 1, "one qsos.csv row per QSO line");
  for (size_t a = 0; a < logs.size(); ++a) out += UbnReport(contest, a);
  out += ResultsCsv(contest);
  out += ResultsText(contest);
  out += ResultsHtml(contest);
  Require(velkaro::IsValidUtf8(out), "the files are UTF-8");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  JudgeOptions options;
  options.window = data[0] & 7;
  options.clock_fix = (data[0] & 8) == 0;
  options.both_ways = (data[0] & 16) != 0;
  CheckOptions check;
  check.warnings = false;
  check.counts = false;
  if (data[0] & 32) {
    check.stations = std::set<std::string>{"R1AA", "R5PW", "UA3VLK"};
    options.stations = check.stations;
  }
  if (data[0] & 64) {
    check.period = ParsePeriod("2025-05-25 0900/2025-05-25 1100");
    options.period = std::make_pair(check.period->first, check.period->last);
  }
  options.min_logs = data[1] & 3;
  options.penalty = (data[1] >> 2) & 3;

  // The logs, one per call as the loader keeps them (the first here).
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::vector<JudgeLog> logs;
  std::set<std::string> calls;
  size_t begin = 0;
  while (begin <= rest.size() && logs.size() < kMaxLogs) {
    size_t end = rest.find('\0', begin);
    if (end == std::string_view::npos) end = rest.size();
    CabrilloLogView view;
    ReadCabrilloView(rest.substr(begin, end - begin), &view);
    JudgeLog log =
        ToJudgeLog("log" + std::to_string(logs.size()), view, CheckLog(view, check));
    if (!log.call.empty() && calls.insert(log.call).second)
      logs.push_back(std::move(log));
    begin = end + 1;
  }

  options.threads = 1;
  const Judgement one = Judge(logs, options);
  CheckJudgement(logs, one, options);
  const std::string written = Written(logs, one, options);
  options.threads = 2;
  Require(Written(logs, Judge(logs, options), options) == written,
          "one thread or two judge alike");
  return 0;
}
