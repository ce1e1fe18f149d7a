// A contest simulator for the judge's tests and benchmark: stations work each
// other on 40 metres over the contest day in CW, phone and RTTY at daytime
// rates, some send no log, special stations give "PW", and faults of every
// kind are injected (busted calls, miscopied numbers, QSOs missing from one
// side, wrong clocks, QSOs outside the period, dupes, broken lines). Every
// QSO line of every log comes with the verdict the judge owes it under the
// default rules. The same seed gives the same contest, byte for byte, on
// every system.

#ifndef VELKARO_TESTS_SIM_CONTEST_SIM_H_
#define VELKARO_TESTS_SIM_CONTEST_SIM_H_

#include <cstdint>
#include <string>
#include <vector>

namespace velkaro::sim {

struct SimOptions {
  uint64_t seed = 1;
  int stations = 80;          // stations on the air, with or without a log
  int qsos_per_log = 150;     // about this many QSO lines per log
  double no_log_share = 0.2;  // stations that send no log
  double special_share = 0.05;  // stations on the special list ("PW")
  double clock_share = 0.15;  // logs kept with a wrong clock
  int max_clock_offset = 15;  // minutes, either way
  // Chances per QSO (each QSO gets at most one fault).
  double busted_call = 0.015;
  double busted_exchange = 0.015;
  double missing = 0.015;   // the partner's line is missing
  double dupe = 0.01;       // the pair works again later in the same mode
  double outside = 0.005;   // made just before or after the contest day
  double broken = 0.01;     // a line a robot refuses
  double pw_unlisted = 0.003;  // "PW" logged from a station that sent a number
  bool truth = true;        // keep the truth (off for big benchmark runs)
  bool stations_listed = true;  // the judge gets the special list
  int min_logs = 3;         // the judge's --min-logs
};

struct SimLog {
  std::string call;
  std::string file_name;  // "<call>.cbr", '/' written as '_'
  std::string text;       // the Cabrillo file, Windows-1251, CR LF
};

// The verdict the judge owes one QSO line.
struct SimTruth {
  std::string log;  // the log's call
  int line = 0;     // line number in its file
  std::string verdict;  // as qsos.csv spells it
};

struct SimContest {
  std::vector<SimLog> logs;
  std::string stations_file;  // velkar.dat: "N CALL name" lines
  std::vector<SimTruth> truth;  // every QSO line of every log, by log then line
  std::string date;             // the contest day, YYYY-MM-DD
};

SimContest Simulate(const SimOptions& options);

// Writes the logs into `dir` (created) and velkar.dat beside them when
// `stations_path` is not empty. False with `*error` when a file cannot be
// written.
bool WriteContest(const SimContest& contest, const std::string& dir,
                  const std::string& stations_path, std::string* error);

}  // namespace velkaro::sim

#endif  // VELKARO_TESTS_SIM_CONTEST_SIM_H_
