// Fuzzes the robot's promise that its check scores a Cabrillo log as the
// plug-in would: the log is read, checked (the score the plug-in would give
// it), then replayed through the plug-in's own entry points the way
// velkaro-replay drives them, and the two scores must agree; so must the
// plug-in's score and the check's score of the Cabrillo file it wrote. Logs whose
// lines the replay cannot give the host in full (a missing field, a date
// that is none), or with QSO lines beyond printable ASCII (Windows-1251 may
// merge two calls into one; a NUL ends a host text), are replayed without
// the first comparison; logs whose texts would break the plug-in's file
// (empty ones, control bytes) without the second.
//
// The plug-in works in a scratch directory (tests/fuzz/fuzz_scratch.h).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugin/exports.h"
#include "plugin/plugin_state.h"
#include "robot/cabrillo_reader.h"
#include "robot/log_check.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tools/cabrillo_qsos.h"
#include "tools/replay_session.h"

namespace {

using namespace velkaro;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_check_score: %s\n", what);
  std::abort();
}

// The host's date record is the plug-in's OleDate under another name (the
// replay reaches the plug-in through a loaded library): the entry points
// are given the host's signatures here.
static_assert(sizeof(replay::HostDate) == sizeof(OleDate));
template <typename T>
T AsPlugin(T value) {
  return value;
}
OleDate* AsPlugin(replay::HostDate* date) { return reinterpret_cast<OleDate*>(date); }

template <auto Export, typename Fn>
struct HostSignature;
template <auto Export, typename R, typename... Args>
struct HostSignature<Export, R(Args...)> {
  static R Call(Args... args) { return Export(AsPlugin(args)...); }
};

// Text the host can hold as it stands and the Cabrillo file keeps on one
// line: printable ASCII (a host text ends at its first NUL, and a CR or LF
// in it breaks the file's line, as the host's texts go into it unchanged).
bool IsPlainText(std::string_view bytes) {
  for (char c : bytes)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterScratch(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const robot::CabrilloLog log = robot::ReadCabrillo(bytes);
  robot::CheckOptions options;
  options.warnings = false;
  const robot::LogCheck check = robot::CheckLog(log, options);
  const replay::CabrilloQsos qsos = replay::HostQsosFromCabrillo(log);

  // The host's folder, as velkaro-replay gives it: the plug-in's files go
  // below the current directory.
  fuzz::FreshScratch();

  replay::PluginApi api;
  api.reset_stats = &HostSignature<&ResetStats0, host_api::ResetFn>::Call;
  api.check_call = &CheckCall0;
  api.is_valid_exchange = &IsValidExchg0;
  api.add_data = &HostSignature<&AddData0, host_api::AddFn>::Call;
  api.get_result = &GetResult0;
  replay::ContestSetup setup;
  setup.own_call = "R1AA";
  setup.start =
      qsos.qsos.empty()
          ? replay::HostDate{0.0, replay::kDateNull}
          : replay::HostDate{std::floor(qsos.qsos.front().ole_days), replay::kDateValid};
  setup.cabrillo = true;
  const replay::ReplayOutcome outcome = replay::PlayContest(api, setup, qsos.qsos);
  Require(outcome.faults.empty(), "the plug-in broke a rule of the host");

  // The Cabrillo file the plug-in wrote scores, in the robot's check, what
  // the plug-in scored.
  robot::CabrilloLog written;
  std::string why;
  Require(robot::ReadCabrilloFile("R1AA.cbr", &written, &why),
          "no Cabrillo file written");
  // With the Cabrillo switch on, the host's int says -1; the score is kept.
  const int score = TheState().ClaimedScore;
  const int rescored = robot::CheckLog(written, options).plugin_score;
  // An empty text (here: one cut by a NUL) leaves its field out of the line,
  // as the file's fixed layout writes it, and the robot reads the rest
  // shifted; such a line is the check's error, not a score. So is a line
  // that a control byte in a text breaks.
  bool every_field_written = true;
  for (const replay::HostQso& q : qsos.qsos)
    for (const std::string* text :
         {&q.call, &q.rst_sent, &q.nr_sent, &q.rst_rcvd, &q.nr_rcvd, &q.mode})
      every_field_written = every_field_written && !text->empty() && IsPlainText(*text);
  if (every_field_written && rescored != score) {
    std::fprintf(stderr, "the Cabrillo file scores %d, the plug-in %d\n", rescored,
                 score);
    Require(false, "the plug-in's Cabrillo file scores otherwise in the check");
  }

  const bool every_line_replayed = static_cast<int>(qsos.qsos.size()) == qsos.qso_lines;
  bool plain_qsos = true;
  for (const robot::CabrilloLine& line : log.lines)
    if (line.kind == robot::LineKind::kQso)
      plain_qsos = plain_qsos && IsPlainText(line.text);
  if (every_line_replayed && plain_qsos) {
    if (score != check.plugin_score) {
      std::fprintf(stderr, "check scores %d, the plug-in %d\n", check.plugin_score,
                   score);
      Require(false, "the check and the plug-in score the log differently");
    }
  }
  return 0;
}
