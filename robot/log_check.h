// The log check of the contest robot: what a contest robot would reject
// (errors) or act on (warnings) in one read Cabrillo log, each finding with
// its line number, and for every QSO line whether it counts, when it was
// made and whether it repeats an earlier one. The contest's own rules
// (exchange, modes, points, duplicates) come from rules/contest_rules.h; this
// check adds what the plug-in never decides: the file format, the contest
// period, the frequency range and the syntax of calls, dates and times.

#ifndef VELKARO_ROBOT_LOG_CHECK_H_
#define VELKARO_ROBOT_LOG_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "robot/cabrillo_reader.h"
#include "rules/contest_rules.h"

namespace velkaro::robot {

// A time as whole minutes since 1970-01-01 00:00 UTC.
using Minutes = int64_t;
inline constexpr Minutes kNoTime = INT64_MIN;

// The contest period: QSOs from `first` to `last`, both included.
struct Period {
  Minutes first = 0;
  Minutes last = 0;
};

// "YYYY-MM-DD" and "HHMM" as minutes, or kNoTime when either is not a real
// date or time ("2025-02-30", "2460", "12:00", blanks, signs).
Minutes MinutesOf(std::string_view date, std::string_view time);

// Minutes as "YYYY-MM-DD HHMM".
std::string FormatMinutes(Minutes minutes);

// "YYYY-MM-DD HHMM/YYYY-MM-DD HHMM" (both ends included); nullopt when either
// end is not a real time or the end comes before the start.
std::optional<Period> ParsePeriod(std::string_view text);

// The Cabrillo mode code of a contest mode ("CW", "PH", "RY") as the plug-in
// writes it, and the contest mode of a code (upper case), kNone for others.
rules::ContestMode ModeOfCode(std::string_view code);

// `text` with every C0 control byte and DEL written as \xNN (hex digits in
// upper case), so that a text from a log (an escape sequence, a CR, a NUL)
// prints as what it is instead of acting on the terminal.
std::string PrintableText(std::string_view text);

// Letters, digits and '/', at least one letter and one digit, 3 to 13
// characters.
bool IsCallSign(std::string_view call);

enum class Severity { kError, kWarning };

struct Finding {
  int line = 0;  // 1-based; 1 for what the header lacks, the last line for a
                 // missing END-OF-LOG:
  Severity severity = Severity::kError;
  std::string text;  // UTF-8, one line, no file name
  // About the whole log, filed under line 1 or the last line (which may be a
  // QSO line): not about that line's own text.
  bool about_log = false;
};

// What the check found about one QSO: line (not X-QSO:).
struct QsoVerdict {
  int line = 0;
  // No error on the line: it has ten fields, a frequency in the band, a
  // contest mode, a real date and time, a call sign and exchanges the
  // contest accepts.
  bool valid = false;
  // The time of the QSO; kNoTime when date or time is not real.
  Minutes time = kNoTime;
  // The mode; kNone when the mode code is not a contest mode.
  rules::ContestMode mode = rules::ContestMode::kNone;
  // Outside the contest period (only for a real time).
  bool outside_period = false;
  // A valid line whose call, band and mode an earlier valid line already has
  // (rules::IsSameContact); `dupe_of` is that line, else 0.
  bool dupe = false;
  int dupe_of = 0;
  // What the line scores by the contest's points rule: 0 when invalid or a
  // duplicate, else rules::PointsFor its received exchange. The period is not
  // applied here.
  int points = 0;
};

struct CheckOptions {
  // The contest period; none: the whole UTC day (0000 to 2359) on which most
  // of the log's QSOs with a real time fall (the earliest such day on a tie).
  std::optional<Period> period;
  // The special stations ("PW" givers), upper case; none: not checked.
  std::optional<std::set<std::string>> stations;
  // False: errors only, no warnings found or counted (the judge acts on
  // errors alone, and a log may hold a warning on every line).
  bool warnings = true;
  // False: no duplicates, points or plug-in score, nor the warnings about
  // them (the judge finds its own duplicates).
  bool counts = true;
  // At most this many findings are listed, the first by line; the rest are
  // counted (in errors and warnings, and as unlisted) but not kept.
  size_t listed_findings = SIZE_MAX;
};

// The findings check lists per file: a log with a fault on every line must
// not fill the memory with one message per line.
inline constexpr size_t kCheckListedFindings = 1000;

struct LogCheck {
  std::vector<Finding> findings;  // by line number, then in the order found
  size_t unlisted = 0;            // findings counted but beyond listed_findings
  std::vector<QsoVerdict> qsos;   // one per log.qsos entry, same order
  Period period;                  // the period used
  int errors = 0;
  int warnings = 0;
  // The score as the plug-in counts these QSO lines (every line it would
  // accept, duplicates by its rule), which CLAIMED-SCORE should state.
  int plugin_score = 0;
};

// Checks a read log.
LogCheck CheckLog(const CabrilloLog& log, const CheckOptions& options);
LogCheck CheckLog(const CabrilloLogView& log, const CheckOptions& options);

// The special-station list of a velkar.dat file's bytes, upper-cased.
std::set<std::string> StationsFromFile(const std::string& bytes);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_LOG_CHECK_H_
