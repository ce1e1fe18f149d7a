// The robot's "check" subcommand: checks Cabrillo logs and prints every
// finding in the form compilers use ("FILE:LINE: error: TEXT"), so editors
// can jump to it, then one summary line per file; or all of it as JSON.

#ifndef VELKARO_ROBOT_CHECK_COMMAND_H_
#define VELKARO_ROBOT_CHECK_COMMAND_H_

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "robot/log_check.h"

namespace velkaro::robot {

// The exit statuses of the robot.
inline constexpr int kExitClean = 0;     // no file has an error
inline constexpr int kExitErrors = 1;    // some file has an error
inline constexpr int kExitTrouble = 2;   // bad command line, unreadable file

struct CheckCommandOptions {
  std::vector<std::string> files;
  std::string period;    // "START/END" or empty for the default
  std::string stations;  // a velkar.dat file or empty
  bool json = false;
};

// Adds "check" and its options to `app`; the returned function runs it after
// a successful parse and gives the exit status.
std::function<int()> AddCheckCommand(CLI::App& app);

// Runs the check: findings and summaries (or the JSON document) to `out`,
// messages about unreadable files and bad options to `err`.
int RunCheck(const CheckCommandOptions& options, std::ostream& out, std::ostream& err);

// "FILE:LINE: error: TEXT" (or "warning").
std::string FormatFinding(const std::string& file, const Finding& finding);

// "FILE: 310 QSOs, 1 error, 6 warnings".
std::string FormatSummary(const std::string& file, const CabrilloLog& log,
                          const LogCheck& check);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_CHECK_COMMAND_H_
