// The robot's "check" subcommand: checks Cabrillo logs and prints every
// finding in the form compilers use ("FILE:LINE: error: TEXT"), so editors
// can jump to it, then one summary line per file; or all of it as JSON.

#ifndef VELKARO_ROBOT_CHECK_COMMAND_H_
#define VELKARO_ROBOT_CHECK_COMMAND_H_

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "robot/log_check.h"

// The command-line parser (CLI11): only the files that add options include it.
namespace CLI {
class App;
}  // namespace CLI

namespace velkaro::robot {

// The exit statuses of the robot.
inline constexpr int kExitClean = 0;     // no file has an error
inline constexpr int kExitErrors = 1;    // some file has an error
inline constexpr int kExitTrouble = 2;   // bad command line, unreadable file

struct CheckCommandOptions {
  std::vector<std::string> files;
  unsigned threads = 0;  // 0: one per processor
  std::string period;    // "START/END" or empty for the default
  std::string stations;  // a velkar.dat file or empty
  bool json = false;
};

// One file's check as the subcommand reports it.
struct FileCheck {
  std::string file;
  bool readable = false;
  std::string why;  // why the file could not be read
  TextEncoding encoding = TextEncoding::kUtf8;
  size_t qso_count = 0;  // QSO: lines
  LogCheck check;
};

// Reads and checks `files` on up to `threads` threads (0: one per processor)
// and hands each result to `report` on the calling thread, in the order of
// `files`. At most 32 results per thread wait for their turn at any time, so
// the logs of a whole contest never sit in memory together.
void CheckFiles(const std::vector<std::string>& files, const CheckOptions& options,
                unsigned threads, const std::function<void(FileCheck&)>& report);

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
std::string FormatSummary(const std::string& file, size_t qso_count, const LogCheck& check);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_CHECK_COMMAND_H_
