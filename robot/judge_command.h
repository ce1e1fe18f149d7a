// The seam between the robot's command line and its "judge" subcommand:
// robot_main.cc calls AddJudgeCommand once while it builds the command line,
// and runs what it returns when "judge" was given.

#ifndef VELKARO_ROBOT_JUDGE_COMMAND_H_
#define VELKARO_ROBOT_JUDGE_COMMAND_H_

#include <functional>

#include <CLI/CLI.hpp>

namespace velkaro::robot {

// Adds the "judge" subcommand with its options to `app`. The returned
// function runs the judge after a successful parse and gives the exit status;
// an empty function means this build has no judge (nothing was added).
std::function<int()> AddJudgeCommand(CLI::App& app);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_COMMAND_H_
