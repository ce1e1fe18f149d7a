// velkaro-robot: the contest robot of "ДЕНЬ ВЕЛКАРО" on the command line.
// "check" tells an operator, before sending a Cabrillo log, everything a
// contest robot would reject or act on; "judge" cross-checks the logs of the
// whole contest (see judge_command.h).

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <CLI/CLI.hpp>

#include "base/cp1251.h"
#include "base/texts.h"
#include "robot/check_command.h"
#include "robot/judge_command.h"
#include "robot/utf8_command_line.h"

int main(int argc, char** argv) {
  using namespace velkaro::robot;
  Utf8CommandLine command_line(argc, argv);
#if defined(_WIN32)
  // LF line ends and UTF-8 bytes as they are: the same output on every system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  CLI::App app("velkaro-robot: the contest robot of the contest \"" +
                   velkaro::Cp1251ToUtf8(velkaro::texts::kContestName) + "\"",
               "velkaro-robot");
  app.require_subcommand(1);
  app.footer(
      "Exit status: check: 0 no error found, 1 errors found, 2 bad command line "
      "or unreadable input; judge: see velkaro-robot judge --help.\nRun "
      "velkaro-robot SUBCOMMAND --help for a subcommand's options.");
  const auto run_check = AddCheckCommand(app);
  const auto run_judge = AddJudgeCommand(app);
  try {
    app.parse(command_line.argc(), command_line.argv());
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);  // prints the help and gives 0
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    app.exit(error);  // prints the message and a hint to --help
    return kExitTrouble;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "velkaro-robot: %s\n", failure.what());
    return kExitTrouble;
  }
  try {
    if (app.got_subcommand("check")) return run_check();
    if (run_judge && app.got_subcommand("judge")) return run_judge();
  } catch (const std::bad_alloc&) {
    // Beyond what the commands handle themselves (a file, a contest).
    std::fputs("velkaro-robot: not enough memory\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "velkaro-robot: %s\n", failure.what());
  }
  return kExitTrouble;
}
