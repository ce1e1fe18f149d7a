// The robot's check against the floor of its input: 2,000 generated Cabrillo
// logs of 2,000 QSOs each (4 million QSO lines, about 330 MB) are checked
// with velkaro-robot's reader and check, and, in the same run, only read and
// split into lines. The logs are written once into the benchmark's scratch
// folder, which main() removes at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "robot/cabrillo_reader.h"
#include "robot/check_command.h"
#include "robot/log_check.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLogs = 2000;
constexpr int kQsosPerLog = 2000;

// A call sign of the contest's shape from a number: prefix, digit, suffix.
void AppendCall(unsigned n, std::string* out) {
  static constexpr const char* kPrefixes[] = {"UA", "RA", "RN", "RW", "UT", "ES", "R",
                                              "UR", "RK", "UD", "EW", "YL"};
  *out += kPrefixes[n % 12];
  *out += static_cast<char>('0' + (n / 12) % 10);
  n /= 120;
  const int letters = 2 + static_cast<int>(n % 2);
  for (int i = 0; i < letters; ++i) {
    *out += static_cast<char>('A' + n % 26);
    n /= 26;
  }
}

void AppendPadded(std::string* out, std::string_view text, size_t width) {
  *out += text;
  if (text.size() < width) out->append(width - text.size(), ' ');
}

void AppendNumber(std::string* out, unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*u", digits, value);
  *out += text;
}

// One log as the plug-in writes it: Windows-1251 header, CR LF, QSOs through
// the day on all three modes, one in fifty a duplicate.
std::string MakeLog(unsigned index) {
  std::string own;
  AppendCall(index * 7919u + 13u, &own);
  std::string text;
  text.reserve(kQsosPerLog * 84 + 1024);
  text += "START-OF-LOG: 3.0\r\nCONTEST: \xC4\xC5\xCD\xDC \xC2\xC5\xCB\xCA\xC0\xD0\xCE\r\n";
  text += "CALLSIGN: " + own + "\r\nCATEGORY-OPERATOR: SINGLE-OP\r\nCATEGORY-MODE: MIXED\r\n";
  text += "CLAIMED-SCORE: 0\r\nCREATED-BY: Zelvo 2.20\r\nNAME: Bench\r\n";
  unsigned seed = index * 2654435761u + 1;
  std::string call;
  std::string previous_call;
  for (int i = 0; i < kQsosPerLog; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned mode = (seed >> 8) % 3;
    const char* code = mode == 0 ? "CW" : mode == 1 ? "PH" : "RY";
    const char* rst = mode == 1 ? "59 " : "599";
    call.clear();
    if (i % 50 == 49) {
      call = previous_call;
    } else {
      AppendCall((seed >> 4) % 40000u, &call);
    }
    const int minute = 5 * 60 + i * (14 * 60) / kQsosPerLog;
    text += "QSO: ";
    AppendNumber(&text, mode == 1 ? 7060 + (seed >> 20) % 140 : 7000 + (seed >> 20) % 60, 5);
    text += ' ';
    text += code;
    text += " 2025-05-25 ";
    AppendNumber(&text, static_cast<unsigned>((minute / 60) * 100 + minute % 60), 4);
    text += ' ';
    AppendPadded(&text, own, 13);
    text += ' ';
    text += rst;
    text += ' ';
    // 599 is no serial number in this contest: the numbers step over it.
    const unsigned number = static_cast<unsigned>(i + 1);
    AppendNumber(&text, number >= 599 ? number + 1 : number, 3);
    text += "    ";
    AppendPadded(&text, call, 13);
    text += ' ';
    text += rst;
    text += ' ';
    const unsigned received = 1 + (seed >> 12) % 900;
    AppendNumber(&text, received == 599 ? 600 : received, 3);
    text += "\r\n";
    previous_call = call;
  }
  text += "END-OF-LOG:\r\n";
  return text;
}

// The generated logs, written on first use into the scratch folder.
const std::vector<std::string>& LogFiles() {
  static const std::vector<std::string> files = [] {
    fs::create_directory("robot_logs");
    std::vector<std::string> names;
    names.reserve(kLogs);
    for (int i = 0; i < kLogs; ++i) {
      std::string name = "robot_logs/log" + std::to_string(i) + ".cbr";
      const std::string text = MakeLog(static_cast<unsigned>(i));
      std::ofstream(name, std::ios::binary).write(text.data(),
                                                  static_cast<std::streamsize>(text.size()));
      names.push_back(std::move(name));
    }
    return names;
  }();
  return files;
}

// The floor: read every file and split it into lines.
void BM_RobotReadAndSplit(benchmark::State& state) {
  const std::vector<std::string>& files = LogFiles();
  for (auto _ : state) {
    size_t lines_seen = 0;
    std::string bytes;
    std::string error;
    std::vector<std::string> lines;
    for (const std::string& file : files) {
      if (!velkaro::robot::ReadFileBytes(file, &bytes, &error)) {
        state.SkipWithError("unreadable log");
        return;
      }
      lines.clear();
      size_t begin = 0;
      while (begin < bytes.size()) {
        size_t end = bytes.find('\n', begin);
        if (end == std::string::npos) end = bytes.size();
        size_t stop = end;
        if (stop > begin && bytes[stop - 1] == '\r') --stop;
        lines.emplace_back(bytes, begin, stop - begin);
        begin = end + 1;
      }
      lines_seen += lines.size();
    }
    benchmark::DoNotOptimize(lines_seen);
  }
}
BENCHMARK(BM_RobotReadAndSplit)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// What `velkaro-robot check` does: read and check every log, on as many
// threads as the argument says (0: one per processor), results in order.
void BM_RobotCheck(benchmark::State& state) {
  const std::vector<std::string>& files = LogFiles();
  for (auto _ : state) {
    int errors = 0;
    int findings = 0;
    int unreadable = 0;
    velkaro::robot::CheckFiles(files, {}, static_cast<unsigned>(state.range(0)),
                               [&](velkaro::robot::FileCheck& result) {
                                 unreadable += !result.readable;
                                 errors += result.check.errors;
                                 findings += static_cast<int>(result.check.findings.size());
                               });
    state.counters["findings"] = findings;
    if (unreadable != 0) state.SkipWithError("unreadable log");
    if (errors != 0) state.SkipWithError("the generated logs should have no errors");
  }
}
BENCHMARK(BM_RobotCheck)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)
    ->Repetitions(3);

}  // namespace
