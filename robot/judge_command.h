// The robot's "judge" subcommand: cross-checks every log of the contest in a
// folder and writes the QSO verdicts, a UBN report per log and the results.
// robot_main.cc calls AddJudgeCommand once while it builds the command line
// and runs what it returns when "judge" was given.

#ifndef VELKARO_ROBOT_JUDGE_COMMAND_H_
#define VELKARO_ROBOT_JUDGE_COMMAND_H_

#include <functional>
#include <iosfwd>
#include <string>

// The command-line parser (CLI11): only the files that add options include it.
namespace CLI {
class App;
}  // namespace CLI

namespace velkaro::robot {

struct JudgeCommandOptions {
  std::string log_dir;
  std::string out_dir;
  std::string period;    // "START/END" or empty for the default
  std::string stations;  // a velkar.dat file or empty
  int window = 3;
  int min_logs = 3;
  int penalty = 0;
  bool no_clock_fix = false;
  bool both_ways = false;
  int threads = 0;  // 0: one per processor core
};

// Adds the "judge" subcommand with its options to `app`. The returned
// function runs the judge after a successful parse and gives the exit status.
std::function<int()> AddJudgeCommand(CLI::App& app);

// Runs the judge: files into options.out_dir, messages (problems found in
// the logs, a summary) to `err`. 0 when it ran, 2 for a bad option, an
// unreadable folder or station list, an output folder that cannot be
// written, or a contest too large for the memory.
int RunJudge(const JudgeCommandOptions& options, std::ostream& err);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_COMMAND_H_
