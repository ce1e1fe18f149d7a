// A build without the judge: no subcommand is added.

#include "robot/judge_command.h"

namespace velkaro::robot {

std::function<int()> AddJudgeCommand(CLI::App&) { return {}; }

}  // namespace velkaro::robot
