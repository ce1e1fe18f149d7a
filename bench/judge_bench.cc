// The contest judge against the floor of its input and output: a simulated
// contest of 2,000 logs of about 2,000 QSOs each (some 4 million QSO lines,
// with every kind of fault) is judged by the built velkaro-robot program, and
// in the same run the floor is measured: reading every log and splitting it
// into lines, plus writing one file as large as the qsos.csv the judge wrote.
// The judge runs as a child process, so its peak memory is its own. Prints
// the absolute times, the peak memory and the ratio; exits 2 when the ratio
// or the memory target is missed.
//
//   velkaro_judge_bench [LOGS [QSOS_PER_LOG]]
//
// VELKARO_BENCH_KEEP=1 leaves the generated contest (logs/, velkar.dat) and
// the judge's output in place for profiling.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "robot/cabrillo_reader.h"
#include "tests/sim/contest_sim.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kRatioTarget = 3.0;
constexpr double kMemoryTargetMiB = 2048;
constexpr int kRepeats = 3;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs `argv` and waits; the child's peak resident memory in KiB in *peak.
int Run(const std::vector<std::string>& args, long* peak) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  *peak = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The floor's reading half: every file read and split into lines.
size_t ReadAndSplit(const std::vector<std::string>& files) {
  size_t lines_seen = 0;
  std::string bytes, error;
  std::vector<std::string> lines;
  for (const std::string& file : files) {
    if (!velkaro::robot::ReadFileBytes(file, &bytes, &error)) std::exit(1);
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
  return lines_seen;
}

// The floor's writing half: one file of `size` bytes, written in 1 MiB parts.
void WriteBytes(const std::string& path, uintmax_t size) {
  std::string part(1 << 20, 'x');
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (uintmax_t left = size; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uintmax_t>(left, part.size()));
    out.write(part.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int logs = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int qsos = argc > 2 ? std::atoi(argv[2]) : 2000;
  const char* chosen = std::getenv("VELKARO_BENCH_DIR");
  std::string base = chosen && *chosen ? chosen : "";
  if (base.empty()) base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = base + "/velkaro-judge-bench-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror(dir.c_str());
    return 1;
  }

  // The contest, generated in a child so this process stays small.
  auto start = Clock::now();
  const pid_t maker = ::fork();
  if (maker == 0) {
    velkaro::sim::SimOptions options;
    options.seed = 2025;
    options.no_log_share = 0.2;
    options.stations = static_cast<int>(logs / (1 - options.no_log_share));
    // Each log also holds the QSOs others start with it: about 1.2 times
    // the stations' own count.
    options.qsos_per_log = qsos * 5 / 6;
    options.truth = false;
    std::string error;
    const bool written = velkaro::sim::WriteContest(velkaro::sim::Simulate(options),
                                                    dir + "/logs", dir + "/velkar.dat", &error);
    if (!written) std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(written ? 0 : 1);
  }
  int status = 0;
  if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "generating the contest failed\n");
    return 1;
  }
  std::vector<std::string> files;
  uintmax_t input = 0;
  for (const auto& entry : fs::directory_iterator(dir + "/logs")) {
    files.push_back(entry.path().string());
    input += entry.file_size();
  }
  std::sort(files.begin(), files.end());
  std::printf("judge benchmark in %s: %zu logs, %.0f MB of Cabrillo, generated in %.1f s\n",
              dir.c_str(), files.size(), static_cast<double>(input) / 1e6, Seconds(start));

  // Judge and floor, alternating, each kRepeats times.
  std::vector<double> judged, floor_times;
  long peak_kib = 0;
  uintmax_t csv_size = 0;
  size_t lines = 0;
  for (int r = 0; r < kRepeats; ++r) {
    // Each judge writes into a new folder, as the floor writes a new file:
    // replacing the last run's files would add their freeing to its time.
    fs::remove_all(dir + "/out");
    start = Clock::now();
    long peak = 0;
    const int exit = Run({VELKARO_ROBOT_PROGRAM, "judge", dir + "/logs", "--out", dir + "/out",
                          "--stations", dir + "/velkar.dat"},
                         &peak);
    judged.push_back(Seconds(start));
    if (exit != 0) {
      std::fprintf(stderr, "velkaro-robot judge exited with %d\n", exit);
      return 1;
    }
    peak_kib = std::max(peak_kib, peak);
    csv_size = fs::file_size(dir + "/out/qsos.csv");

    start = Clock::now();
    lines = ReadAndSplit(files);
    WriteBytes(dir + "/floor.csv", csv_size);
    floor_times.push_back(Seconds(start));
    fs::remove(dir + "/floor.csv");
  }
  const double judge_s = Median(judged), floor_s = Median(floor_times);
  const double ratio = judge_s / floor_s;
  const double peak_mib = static_cast<double>(peak_kib) / 1024;
  std::printf("  %zu lines read, qsos.csv %.0f MB\n", lines, static_cast<double>(csv_size) / 1e6);
  std::printf("  judge (velkaro-robot judge, median of %d): %.2f s, peak memory %.0f MiB\n",
              kRepeats, judge_s, peak_mib);
  std::printf("  floor (read and split every log, write qsos.csv's size): %.2f s\n", floor_s);
  std::printf("%-44s %9.3g s / %9.3g s = %5.2f  (target <= %.1f: %s)\n",
              "J1 judge, 2000 logs x 2000 QSOs vs I/O floor", judge_s, floor_s, ratio,
              kRatioTarget, ratio <= kRatioTarget ? "met" : "MISSED");
  std::printf("%-44s %9.0f MiB (target < %.0f MiB: %s)\n", "J2 judge peak memory", peak_mib,
              kMemoryTargetMiB, peak_mib < kMemoryTargetMiB ? "met" : "MISSED");

  const char* keep = std::getenv("VELKARO_BENCH_KEEP");
  if (keep && std::string(keep) == "1") {
    std::printf("kept %s\n", dir.c_str());
  } else {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  return ratio <= kRatioTarget && peak_mib < kMemoryTargetMiB ? 0 : 2;
}
