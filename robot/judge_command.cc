// The judge's command line: options into JudgeOptions, then load, judge and
// write. Problems in the logs are findings and never change the exit status.

#include "robot/judge_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <new>
#include <thread>

#include "robot/check_command.h"
#include "robot/judge_engine.h"
#include "robot/judge_load.h"
#include "robot/judge_report.h"
#include "robot/log_check.h"

namespace velkaro::robot {

std::function<int()> AddJudgeCommand(CLI::App& app) {
  auto options = std::make_shared<JudgeCommandOptions>();
  CLI::App* judge = app.add_subcommand(
      "judge", "Cross-check every log of the contest in a folder: QSO verdicts, UBN "
               "reports and results");
  judge->add_option("logdir", options->log_dir, "The folder holding every received log")
      ->required()
      ->type_name("LOGDIR");
  judge->add_option("--out", options->out_dir, "Where qsos.csv, ubn/, results.* and "
                                               "index.html are written (created)")
      ->required()
      ->type_name("OUTDIR");
  judge
      ->add_option("--period", options->period,
                   "The contest period, both ends included, tested on corrected times "
                   "(default: the UTC day on which most QSOs of all logs fall)")
      ->type_name("\"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"")
      ->check([](const std::string& text) -> std::string {
        return ParsePeriod(text) ? std::string()
                                 : "not a period \"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"";
      });
  judge->add_option("--window", options->window,
                    "Minutes two logs' times of one QSO may differ, inclusive")
      ->capture_default_str()
      ->check(CLI::Range(0, 1440));
  judge->add_option("--min-logs", options->min_logs,
                    "A QSO with a station that sent no log counts when at least this "
                    "many other logs hold its call (else: unique)")
      ->capture_default_str()
      ->check(CLI::Range(0, 1000000));
  judge
      ->add_option("--penalty", options->penalty,
                   "Take K times the points a QSO line claims (3 for a logged PW) off "
                   "for each busted call, busted exchange and not-in-log (0: the QSO "
                   "only scores nothing)")
      ->capture_default_str()
      ->type_name("K")
      ->check(CLI::Range(0, 100));
  judge->add_flag("--no-clock-fix", options->no_clock_fix,
                  "Do not correct a log whose clock is off (found from at least 5 "
                  "exactly matching QSOs, 2 minutes or more)");
  judge->add_flag("--both-ways", options->both_ways,
                  "Deny the QSO to both sides when either side copied it wrong");
  judge->add_option("--stations", options->stations,
                    "The special-station list (velkar.dat): a \"PW\" counts only from a "
                    "station on it")
      ->type_name("FILE");
  judge->add_option("--threads", options->threads,
                    "Threads for reading and writing (0: one per core)")
      ->capture_default_str()
      ->check(CLI::Range(0, 64));
  judge->footer(
      "Messages go to standard error. Exit status: 0 the logs were judged (problems in "
      "them are findings), 2 bad command line, unreadable LOGDIR or station list, an "
      "OUTDIR that cannot be written, or not enough memory for the whole contest.");
  return [options] { return RunJudge(*options, std::cerr); };
}

int RunJudge(const JudgeCommandOptions& options, std::ostream& err) {
  JudgeOptions judge;
  judge.window = options.window;
  judge.min_logs = options.min_logs;
  judge.penalty = options.penalty;
  judge.clock_fix = !options.no_clock_fix;
  judge.both_ways = options.both_ways;
  CheckOptions check;
  // A line the check warns about is judged all the same, and the judge finds
  // duplicates itself.
  check.warnings = false;
  check.counts = false;
  if (!options.period.empty()) {
    const auto period = ParsePeriod(options.period);
    if (!period) {
      err << "velkaro-robot: --period: not a period \"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"\n";
      return kExitTrouble;
    }
    check.period = period;
    judge.period = std::make_pair(period->first, period->last);
  }
  if (!options.stations.empty()) {
    std::string bytes, why;
    if (!ReadFileBytes(options.stations, &bytes, &why)) {
      err << "velkaro-robot: " << PrintableText(options.stations) << ": " << why << "\n";
      return kExitTrouble;
    }
    check.stations = StationsFromFile(bytes);
    judge.stations = check.stations;
  }
  int threads = options.threads;
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  judge.threads = threads;
  // A single log too large to read is reported and left out while loading;
  // a contest too large as a whole ends the run with a message.
  enum class Stage { kReading, kCrossChecking, kWriting } stage = Stage::kReading;
  try {
    LoadedContest contest;
    std::string why;
    if (!LoadContest(options.log_dir, check, threads, &contest, &why)) {
      err << "velkaro-robot: " << PrintableText(why) << "\n";
      return kExitTrouble;
    }
    // File names, calls and CONTEST: texts come from the participants:
    // their control bytes are shown, never sent to the terminal.
    for (const std::string& message : contest.messages)
      err << "velkaro-robot: " << PrintableText(message) << "\n";
    stage = Stage::kCrossChecking;
    const Judgement judgement = Judge(contest.logs, judge);
    if (!judgement.period_found)
      err << "velkaro-robot: no valid QSO line in any log, so no contest period\n";
    const JudgedContest judged(contest.logs, judgement, judge);
    stage = Stage::kWriting;
    if (!WriteJudgeFiles(judged, options.out_dir, threads, &why)) {
      err << "velkaro-robot: " << PrintableText(why) << "\n";
      return kExitTrouble;
    }
    size_t lines = 0;
    for (const JudgeLog& log : contest.logs) lines += log.qsos.size();
    err << "velkaro-robot: judged " << contest.logs.size() << " logs, " << lines
        << " QSO lines; results in " << options.out_dir << "\n";
    err.flush();
    return 0;
  } catch (const std::exception& failure) {
    constexpr const char* kDoing[] = {"reading the logs", "cross-checking the logs",
                                      "writing the results"};
    err << "velkaro-robot: "
        << (dynamic_cast<const std::bad_alloc*>(&failure) ? "not enough memory"
                                                          : failure.what())
        << " while " << kDoing[static_cast<int>(stage)] << "; "
        << (stage == Stage::kWriting
                ? "the files in " + options.out_dir + " are incomplete"
                : std::string("nothing was written"))
        << "\n";
  }
  return kExitTrouble;
}

}  // namespace velkaro::robot
