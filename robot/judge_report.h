// What the judge writes: qsos.csv (one row per QSO line), a UBN report per
// log, the results by category as CSV, text and an HTML page with charts.
// Texts from the logs reach a sponsor's web site and spreadsheets, so every
// CSV text cell is quoted and kept from reading as a formula, and every HTML
// text is escaped. All output is UTF-8.

#ifndef VELKARO_ROBOT_JUDGE_REPORT_H_
#define VELKARO_ROBOT_JUDGE_REPORT_H_

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "robot/judge_model.h"

namespace velkaro::robot {

// The judged contest as the writers see it. The references must outlive it.
class JudgedContest {
 public:
  JudgedContest(const std::vector<JudgeLog>& logs, const Judgement& judgement,
                const JudgeOptions& options);

  const std::vector<JudgeLog>& logs() const { return logs_; }
  const Judgement& judgement() const { return judgement_; }
  const JudgeOptions& options() const { return options_; }

  // The words of qsos.csv's detail column for QSO `i` of log `a`.
  std::string Detail(size_t a, size_t i) const;
  void AppendDetail(size_t a, size_t i, std::string* out) const;
  // The evidence the UBN report gives for a QSO that did not count.
  std::string Evidence(size_t a, size_t i) const;
  void AppendEvidence(size_t a, size_t i, std::string* out) const;
  // The lines of other logs that miscopied log `a`'s call or number, as
  // (log, qso) pairs.
  const std::vector<std::pair<int32_t, int32_t>>& MiscopiedBy(size_t a) const {
    return miscopied_[a];
  }
  // "ubn/<name>.txt" name of log `a`: its call with anything but letters,
  // digits and '-' written as '_', made unique.
  const std::string& ReportName(size_t a) const { return report_names_[a]; }
  // "2025-05-25 0000 - 2025-05-25 2359 UTC" with `dash` between the ends,
  // or why there is no period.
  std::string PeriodText(std::string_view dash = " - ") const;
  // "SINGLE-OP MIXED": the log's CATEGORY-OPERATOR and CATEGORY-MODE.
  std::string Category(size_t a) const;

  struct Ranked {
    std::string category;
    int rank = 0;
    size_t log = 0;
  };
  // The ranked logs by category (in category order), best score first; equal
  // scores share a rank. Check logs are left out.
  const std::vector<Ranked>& Ranking() const { return ranking_; }

 private:
  const std::vector<JudgeLog>& logs_;
  const Judgement& judgement_;
  const JudgeOptions& options_;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> miscopied_;
  std::vector<std::string> report_names_;
  std::vector<Ranked> ranking_;
};

// One CSV text cell: quoted, quotes doubled, and a leading '=', '+', '-',
// '@', tab or carriage return preceded by an apostrophe so that no
// spreadsheet reads it as a formula.
std::string CsvText(std::string_view text);
void AppendCsvText(std::string* out, std::string_view text);

// `text` with & < > " ' written as HTML character references.
std::string HtmlEscape(std::string_view text);

// The header row and the rows of logs [first, last) of qsos.csv.
std::string QsosCsvHeader();
void AppendQsosCsv(const JudgedContest& contest, size_t first, size_t last,
                   std::string* out);

std::string UbnReport(const JudgedContest& contest, size_t log);
std::string ResultsCsv(const JudgedContest& contest);
std::string ResultsText(const JudgedContest& contest);

// What the results page's charts count: every QSO line by verdict, and the
// counted QSOs (not invalid, inside the period) by hour of the period and
// mode (CW, SSB, RTTY). Counted a range of logs at a time, so that the
// writers count each slice of logs while it is at hand.
struct ChartCounts {
  explicit ChartCounts(const JudgedContest& contest);  // all zero
  void Count(const JudgedContest& contest, size_t first, size_t last);
  void Add(const ChartCounts& other);
  // The hours charted: the period's, at most its first 31 days (a longer
  // period is a slip of a digit in --period, and an hour of it takes memory
  // and a bar on the page).
  static constexpr int64_t kMaxHours = 31 * 24;
  // The clock hours the period touches, from the one it begins in: a
  // period from 0530 charts 0500-0559 first.
  int64_t first_hour = 0;  // minutes since 1970 of its start
  std::vector<std::array<long long, 3>> by_hour;
  bool period_cut = false;  // the period is longer than the hours charted
  std::array<long long, kVerdictCount> by_verdict{};
};

// The page; the first form counts the charts itself.
std::string ResultsHtml(const JudgedContest& contest);
std::string ResultsHtml(const JudgedContest& contest, const ChartCounts& counts);

// Writes every file into `dir` (created): qsos.csv, ubn/*.txt, results.csv,
// results.txt, index.html. False, with `*error`, when a file cannot be
// written. qsos.csv is formatted by `threads` threads.
bool WriteJudgeFiles(const JudgedContest& contest, const std::string& dir, int threads,
                     std::string* error);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_REPORT_H_
