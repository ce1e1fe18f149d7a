// The judge against simulated contests with known truth: every line of
// qsos.csv, as the command writes it, against the verdict the simulator
// injected, with precision and recall printed per verdict. Also the
// simulator's determinism and the judge's small pure parts.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "robot/in_order_writer.h"
#include "robot/judge_command.h"
#include "robot/judge_engine.h"
#include "robot/judge_load.h"
#include "robot/judge_report.h"
#include "robot/judge_tables.h"
#include "robot/short_copy.h"
#include "robot/worker_threads.h"
#include "tests/sim/contest_sim.h"

namespace velkaro::robot {
namespace {

namespace fs = std::filesystem;

// Cells of CSV text (quoted cells with doubled quotes, CR LF rows).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false, was_quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        cell += '"', ++i;
      else if (c == '"')
        quoted = false;
      else
        cell += c;
    } else if (c == '"') {
      quoted = was_quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell), cell.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(cell), cell.clear();
      rows.emplace_back();
      ++i;
    } else {
      cell += c;
    }
  }
  (void)was_quoted;
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(fs::temp_directory_path() /
              ("velkaro-judge-" + name + "-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

constexpr std::array<const char*, kVerdictCount> kVerdicts = {
    "ok",  "unique", "busted-call",    "busted-exchange",
    "nil", "dupe",   "outside-period", "invalid"};

struct Tally {
  std::map<std::string, long> truth, judged, right;
  int shown = 0;  // mismatches printed
};

// Simulates, judges through RunJudge and tallies qsos.csv against the truth.
void JudgeSimulated(const sim::SimOptions& options, const std::string& name,
                    Tally* tally) {
  const sim::SimContest contest = sim::Simulate(options);
  ScratchDir dir(name);
  std::string error;
  ASSERT_TRUE(sim::WriteContest(contest, dir / "logs", dir / "velkar.dat", &error))
      << error;
  JudgeCommandOptions command;
  command.log_dir = dir / "logs";
  command.out_dir = dir / "out";
  if (options.stations_listed) command.stations = dir / "velkar.dat";
  std::ostringstream messages;
  ASSERT_EQ(RunJudge(command, messages), 0) << messages.str();
  const auto rows = ParseCsv(ReadAll(dir / "out/qsos.csv"));
  ASSERT_FALSE(rows.empty());
  std::map<std::pair<std::string, int>, std::string> judged;
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 12u) << r;
    judged[{rows[r][0], std::stoi(rows[r][1])}] = rows[r][7];
  }
  ASSERT_EQ(judged.size(), contest.truth.size());
  for (const sim::SimTruth& t : contest.truth) {
    const auto it = judged.find({t.log, t.line});
    ASSERT_NE(it, judged.end()) << t.log << ":" << t.line;
    ++tally->truth[t.verdict];
    ++tally->judged[it->second];
    if (it->second == t.verdict)
      ++tally->right[t.verdict];
    else if (++tally->shown <= 15)
      std::printf("  %s line %d: judged %s, injected %s\n", t.log.c_str(), t.line,
                  it->second.c_str(), t.verdict.c_str());
  }
}

void Report(const char* title, const Tally& tally) {
  std::printf("%s\n%-16s %8s %8s %10s %8s\n", title, "verdict", "truth", "judged",
              "precision", "recall");
  for (const char* v : kVerdicts) {
    const long truth = tally.truth.count(v) ? tally.truth.at(v) : 0;
    const long judged = tally.judged.count(v) ? tally.judged.at(v) : 0;
    const long right = tally.right.count(v) ? tally.right.at(v) : 0;
    const double precision =
        judged ? static_cast<double>(right) / static_cast<double>(judged) : 1;
    const double recall =
        truth ? static_cast<double>(right) / static_cast<double>(truth) : 1;
    std::printf("%-16s %8ld %8ld %9.2f%% %7.2f%%\n", v, truth, judged, 100 * precision,
                100 * recall);
    EXPECT_GT(truth, 0) << v << " never injected";
    EXPECT_GE(precision, 0.99) << v;
    EXPECT_GE(recall, 0.99) << v;
  }
}

TEST(JudgeSim, EveryInjectedFaultGetsItsVerdict) {
  Tally tally;
  for (uint64_t seed : {1u, 2u, 3u}) {
    sim::SimOptions options;
    options.seed = seed;
    options.stations = 120;
    options.qsos_per_log = 150;
    JudgeSimulated(options, "sim" + std::to_string(seed), &tally);
  }
  Report("Simulated contests, default rules (3 x 120 stations):", tally);
}

TEST(JudgeSim, WrongClocksUpTo15MinutesAreCorrected) {
  Tally tally;
  sim::SimOptions options;
  options.seed = 7;
  options.stations = 100;
  options.qsos_per_log = 120;
  options.clock_share = 0.6;
  options.max_clock_offset = 15;
  JudgeSimulated(options, "clock", &tally);
  Report("Simulated contest, 60% of the logs with clocks off by 3 to 15 minutes:", tally);
}

TEST(JudgeSim, WithoutTheStationListPwCountsByTheLogs) {
  Tally tally;
  sim::SimOptions options;
  options.seed = 11;
  options.stations = 100;
  options.stations_listed = false;
  JudgeSimulated(options, "nolist", &tally);
  Report("Simulated contest judged without --stations:", tally);
}

// Every file under `dir`, by its path inside it.
std::map<std::string, std::string> FilesUnder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).generic_string()] = ReadAll(entry.path());
  return files;
}

// The threads split the calls' numbering, the passes and the slices of
// qsos.csv (16 logs each, written in order by whichever thread finishes
// one): none of it may show in the files.
TEST(JudgeSim, SameFilesOnAnyNumberOfThreads) {
  sim::SimOptions options;
  options.seed = 5;
  options.stations = 120;
  options.qsos_per_log = 80;
  ScratchDir dir("threads");
  std::string error;
  ASSERT_TRUE(
      sim::WriteContest(sim::Simulate(options), dir / "logs", dir / "velkar.dat", &error))
      << error;
  std::map<std::string, std::string> one_thread;
  for (int threads : {1, 2, 3, 7}) {
    SCOPED_TRACE(threads);
    JudgeCommandOptions command;
    command.log_dir = dir / "logs";
    command.out_dir = dir / ("out" + std::to_string(threads));
    command.stations = dir / "velkar.dat";
    command.threads = threads;
    std::ostringstream messages;
    ASSERT_EQ(RunJudge(command, messages), 0) << messages.str();
    const auto files = FilesUnder(command.out_dir);
    if (threads == 1) {
      ASSERT_GT(files.size(), 90u);  // enough logs for several slices of qsos.csv
      one_thread = files;
      continue;
    }
    ASSERT_EQ(files.size(), one_thread.size());
    for (const auto& [name, bytes] : one_thread) {
      ASSERT_TRUE(files.count(name)) << name;
      EXPECT_TRUE(files.at(name) == bytes) << name << " differs";
    }
  }
}

// Parts finished last-first still come out first-last.
TEST(InOrderWriter, PartsFinishedInReverseComeOutInOrder) {
  constexpr int kParts = 6;
  std::ostringstream out;
  InOrderWriter writer(out);
  std::vector<std::thread> threads;
  for (int part = 0; part < kParts; ++part) {
    threads.emplace_back([&writer, part] {
      std::this_thread::sleep_for(std::chrono::milliseconds(15 * (kParts - part)));
      writer.Write(static_cast<size_t>(part), std::to_string(part) + ";");
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(out.str(), "0;1;2;3;4;5;");
}

// A worker that fails (out of memory, say) is reported to the caller once
// every other worker has finished its share; no failure is lost or thrown
// while a thread still runs.
TEST(RunOnThreads, AFailingWorkerIsThrownAfterTheOthersFinish) {
  for (const int failing : {0, 1, 3}) {
    constexpr int kWorkers = 4;
    std::array<std::atomic<bool>, kWorkers> finished{};
    bool thrown = false;
    try {
      RunOnThreads(kWorkers, [&](int worker) {
        if (worker == failing) throw std::bad_alloc();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished[static_cast<size_t>(worker)] = true;
      });
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    EXPECT_TRUE(thrown) << "worker " << failing;
    for (int worker = 0; worker < kWorkers; ++worker)
      EXPECT_EQ(finished[static_cast<size_t>(worker)].load(), worker != failing)
          << "worker " << worker << ", failing " << failing;
  }
}

TEST(KeyTable, FirstsAndFirstsInsideThePeriod) {
  KeyTable never_reset;
  EXPECT_EQ(never_reset.First(7), -1);
  EXPECT_EQ(never_reset.FirstInPeriod(7), -1);

  // Full to its design load, so that probes run into each other and past the
  // end of the slots.
  constexpr int kKeys = 500;
  KeyTable table;
  table.Reset(kKeys);
  for (int k = 0; k < kKeys; ++k) EXPECT_TRUE(table.AddFirst(KeyOf(k * 7, k % 3), k));
  for (int k = 0; k < kKeys; ++k) {
    EXPECT_FALSE(table.AddFirst(KeyOf(k * 7, k % 3), 1000 + k));  // a later line
    ASSERT_EQ(table.First(KeyOf(k * 7, k % 3)), k);
    EXPECT_EQ(table.FirstInPeriod(KeyOf(k * 7, k % 3)), -1);
    EXPECT_EQ(table.First(KeyOf(k * 7 + 1, k % 3)), -1);  // a call never filed
  }
  for (int k = 0; k < kKeys; k += 2) {
    EXPECT_EQ(table.ClaimInPeriod(KeyOf(k * 7, k % 3), 2000 + k), -1);
    EXPECT_EQ(table.ClaimInPeriod(KeyOf(k * 7, k % 3), 3000 + k), 2000 + k);
  }
  for (int k = 0; k < kKeys; ++k)
    EXPECT_EQ(table.FirstInPeriod(KeyOf(k * 7, k % 3)), k % 2 == 0 ? 2000 + k : -1);

  // Small tables, each filled to its design load: among them, probes that
  // run past the last slot and on from the first.
  for (int keys = 0; keys < 64; ++keys) {
    KeyTable small;
    small.Reset(static_cast<size_t>(keys));
    for (int k = 0; k < keys; ++k) ASSERT_TRUE(small.AddFirst(KeyOf(k, 1), k)) << keys;
    for (int k = 0; k < keys; ++k) ASSERT_EQ(small.First(KeyOf(k, 1)), k) << keys;
    EXPECT_EQ(small.First(KeyOf(keys, 1)), -1) << keys;
  }
}

TEST(CallNumbers, EachTextOnceInOrderOfFirstSight) {
  CallNumbers numbers;
  std::vector<std::string> texts;  // kept: the table holds views of them
  texts.reserve(5000);
  for (int k = 0; k < 2000; ++k) texts.push_back("R" + std::to_string(k) + "AB");
  // Long texts that differ only after their twentieth byte, and a prefix.
  texts.push_back("UA3VLK/P/SOMEWHERE/FAR/1");
  texts.push_back("UA3VLK/P/SOMEWHERE/FAR/2");
  texts.push_back("R1A");
  for (size_t k = 0; k < texts.size(); ++k) {
    const auto [id, added] = numbers.Intern(texts[k]);
    EXPECT_TRUE(added) << texts[k];
    EXPECT_EQ(id, static_cast<int32_t>(k));
  }
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string copy = texts[k];  // another buffer, same text
    const auto [id, added] = numbers.Intern(copy);
    EXPECT_FALSE(added) << copy;
    EXPECT_EQ(id, static_cast<int32_t>(k));
    EXPECT_EQ(numbers.texts()[k], texts[k]);
  }
}

// Every length from none to past the word sizes: exactly the bytes asked
// for arrive, and the guard bytes on both sides stay as they were.
TEST(ShortCopy, CopiesExactlyTheBytesAskedFor) {
  std::string from(40, '\0');
  for (size_t k = 0; k < from.size(); ++k) from[k] = static_cast<char>('a' + k % 26);
  for (size_t n = 0; n <= 33; ++n) {
    std::string to(n + 16, '#');
    CopyShort(to.data() + 8, from.data() + 3, n);
    EXPECT_EQ(to, std::string(8, '#') + from.substr(3, n) + std::string(8, '#')) << n;
  }
  CopyShort(nullptr, nullptr, 0);  // an empty field's view may hold no pointer
}

TEST(ContestSim, SameSeedSameContest) {
  sim::SimOptions options;
  options.stations = 40;
  options.qsos_per_log = 60;
  const sim::SimContest a = sim::Simulate(options), b = sim::Simulate(options);
  ASSERT_EQ(a.logs.size(), b.logs.size());
  for (size_t i = 0; i < a.logs.size(); ++i) EXPECT_EQ(a.logs[i].text, b.logs[i].text);
  options.seed = 2;
  const sim::SimContest c = sim::Simulate(options);
  EXPECT_NE(a.logs[0].text, c.logs[0].text);
}

TEST(JudgeEngine, CloseCalls) {
  struct Case {
    const char* a;
    const char* b;
    bool close;
  };
  const Case cases[] = {
      {"R3AB", "R3AC", true},
      {"R3AB", "R3ABC", true},
      {"R3AB", "R3B", true},
      {"R3AB", "R3BA", true},
      {"R3AB", "3RAB", true},
      {"R3AB", "R3AB", false},
      {"R3AB", "R4AC", false},
      {"R3AB", "R3ABCD", false},
      {"R3AB", "RA3B", true},
      {"UA3VLK", "UA3VKL", true},
      {"UA3VLK", "UA3LVK", true},
      {"UA3VLK", "UA3KLV", false},
      {"R3AB", "XR3AB", true},
      {"R3AB", "R3BAX", false},
      // Only letters and digits are miscopied.
      {"R2BB", "R2BB/", false},
      {"R2BB", "R2B/", false},
      {"R2B/B", "R2BB/", false},
      {"R3AB/3", "R3AB/2", true},
      {"R3AB/3", "R3AB3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCloseCall(c.a, c.b), c.close) << c.a << " " << c.b;
    EXPECT_EQ(IsCloseCall(c.b, c.a), c.close) << c.b << " " << c.a;
  }
}

// A log of one QSO, at 0502 on the contest day, with `other`.
JudgeLog OneQsoLog(const std::string& call, const std::string& other, const std::string& mode) {
  const std::string text = "START-OF-LOG: 3.0\r\nCALLSIGN: " + call + "\r\nQSO: 7012 " + mode +
                           " 2025-05-25 0502 " + call + " 599 001 " + other +
                           " 599 001\r\nEND-OF-LOG:\r\n";
  const CabrilloLog read = ReadCabrillo(text);
  return ToJudgeLog(call + ".cbr", read, CheckLog(read, {}));
}

// The hour chart counts a QSO by the mode the check read, whatever the case
// of its mode code ("Cw" is CW to the check), and names the bar by its UTC
// hour, wherever the period starts.
TEST(JudgeReport, HourChartCountsEveryModeCodeTheCheckAccepts) {
  const std::vector<JudgeLog> logs = {OneQsoLog("R1AA", "R2BB", "Cw"),
                                      OneQsoLog("R2BB", "R1AA", "CW")};
  ASSERT_FALSE(logs[0].qsos[0].invalid);
  for (const char* period :
       {"", "2025-05-25 0500/2025-05-25 0659", "2025-05-25 0430/2025-05-25 0629"}) {
    SCOPED_TRACE(period);
    JudgeOptions options;
    if (*period) {
      const auto parsed = ParsePeriod(period);
      ASSERT_TRUE(parsed);
      options.period = std::make_pair(parsed->first, parsed->last);
    }
    const Judgement judgement = Judge(logs, options);
    const std::string page = ResultsHtml(JudgedContest(logs, judgement, options));
    EXPECT_NE(page.find(">5:00 CW: 2<"), std::string::npos) << page;
  }
}

// A period of two hundred years (a slip of a digit in --period) charts its
// first 31 days: not a bar slot for each of its 1.75 million hours.
TEST(JudgeReport, AVeryLongPeriodChartsItsFirstMonth) {
  const std::vector<JudgeLog> logs = {OneQsoLog("R1AA", "R2BB", "CW"),
                                      OneQsoLog("R2BB", "R1AA", "CW")};
  const auto period = ParsePeriod("2025-05-25 0000/2225-05-24 2359");
  ASSERT_TRUE(period);
  JudgeOptions options;
  options.period = std::make_pair(period->first, period->last);
  const Judgement judgement = Judge(logs, options);
  const JudgedContest contest(logs, judgement, options);
  const ChartCounts counts(contest);
  EXPECT_EQ(counts.by_hour.size(), static_cast<size_t>(ChartCounts::kMaxHours));
  EXPECT_TRUE(counts.period_cut);
  const std::string page = ResultsHtml(contest);
  EXPECT_NE(page.find(">2025-05-25 5:00 CW: 2<"), std::string::npos);
  EXPECT_NE(page.find("<p>The first 31 days of the period.</p>"), std::string::npos);
  EXPECT_LT(page.size(), 100000u);
}

// A log of `call` with these QSO lines ("mode time sent other rcvd"), read
// and checked as the judge's loader does.
JudgeLog LogOf(const std::string& call, const std::vector<std::string>& qsos,
               const std::string& header = "START-OF-LOG: 3.0\r\n") {
  std::string text = header + "CALLSIGN: " + call + "\r\n";
  for (const std::string& q : qsos) {
    std::istringstream fields(q);
    std::string mode, time, sent, other, rcvd;
    fields >> mode >> time >> sent >> other >> rcvd;
    const std::string report = mode == "PH" ? "59" : "599";
    text += "QSO: 7012 " + mode + " 2025-05-25 " + time + " " + call + " " + report + " " +
            sent + " " + other + " " + report + " " + rcvd + "\r\n";
  }
  text += "END-OF-LOG:\r\n";
  const CabrilloLog read = ReadCabrillo(text);
  return ToJudgeLog(call + ".cbr", read, CheckLog(read, {}));
}

// Every QSO line of every log is judged ok.
void ExpectEveryQsoOk(const std::vector<JudgeLog>& logs, const Judgement& judgement) {
  for (size_t a = 0; a < logs.size(); ++a)
    for (size_t i = 0; i < logs[a].qsos.size(); ++i)
      EXPECT_EQ(judgement.logs[a].qsos[i].verdict, Verdict::kOk)
          << logs[a].call << " line " << logs[a].qsos[i].line;
}

// R1AA's clock is 10 minutes ahead; R2BB and R3CC keep time. R2BB's six
// exact pairs split evenly between 10 minutes behind (with R1AA) and none:
// no offset is agreed on, so R2BB keeps its times, and R1AA, whose five
// pairs all agree, is corrected. Every QSO then matches.
TEST(JudgeEngine, AClockIsCorrectedOnlyWhenMostOfItsPairsAgree) {
  const std::vector<JudgeLog> logs = {
      LogOf("R1AA", {"CW 0910 001 R2BB 001", "PH 0920 002 R2BB 003", "RY 0930 003 R2BB 005",
                     "CW 0940 004 R3CC 004", "PH 0945 005 R3CC 005"}),
      LogOf("R2BB", {"CW 0900 001 R1AA 001", "CW 0905 002 R3CC 001", "PH 0910 003 R1AA 002",
                     "PH 0915 004 R3CC 002", "RY 0920 005 R1AA 003", "RY 0925 006 R3CC 003"}),
      LogOf("R3CC", {"CW 0905 001 R2BB 002", "PH 0915 002 R2BB 004", "RY 0925 003 R2BB 006",
                     "CW 0930 004 R1AA 004", "PH 0935 005 R1AA 005"}),
  };
  JudgeOptions options;
  options.min_logs = 0;
  const Judgement judgement = Judge(logs, options);
  EXPECT_EQ(judgement.logs[0].offset, 10);
  EXPECT_EQ(judgement.logs[1].offset, 0);
  EXPECT_EQ(judgement.logs[2].offset, 0);
  ExpectEveryQsoOk(logs, judgement);
}

// R1AA's clock is 10 minutes ahead; its six partners keep time but log a
// minute or two apart from it, as operators do: differences of 10, 10, 10,
// 10, 12 and 8 minutes. R1AA's log is the last, its six QSOs first, then
// `extra` lines.
std::vector<JudgeLog> TenMinutesAheadContest(const std::vector<std::string>& extra = {}) {
  const int diffs[] = {10, 10, 10, 10, 12, 8};
  std::vector<std::string> own;
  std::vector<JudgeLog> logs;
  auto hhmm = [](int m) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d", m / 60, m % 60);
    return std::string(text);
  };
  for (int k = 0; k < 6; ++k) {
    const std::string partner = "R" + std::to_string(k) + "P" + std::string(1, 'A' + k);
    const int at = 10 * 60 + 20 * k;  // 1000, 1020, 1040, 1100, ...
    const std::string sent = "00" + std::to_string(k + 1);
    logs.push_back(LogOf(partner, {"CW " + hhmm(at) + " " + sent + " R1AA 100"}));
    own.push_back("CW " + hhmm(at + diffs[k]) + " 100 " + partner + " " + sent);
  }
  own.insert(own.end(), extra.begin(), extra.end());
  logs.push_back(LogOf("R1AA", own));
  return logs;
}

// Every pair falls within the window once R1AA is corrected by their
// median, so the correction stands and every QSO matches.
TEST(JudgeEngine, AClockIsCorrectedWhenItsPairsAgreeWithinTheWindow) {
  const std::vector<JudgeLog> logs = TenMinutesAheadContest();
  JudgeOptions options;
  options.min_logs = 0;
  const Judgement judgement = Judge(logs, options);
  EXPECT_EQ(judgement.logs[6].offset, 10);
  ExpectEveryQsoOk(logs, judgement);
}

// A line that the correction moves out of the period says so: the time
// column shows it as logged.
TEST(JudgeReport, OutsideThePeriodAfterTheClockCorrectionSaysSo) {
  const std::vector<JudgeLog> logs = TenMinutesAheadContest({"CW 0005 200 R9ZZ 001"});
  JudgeOptions options;
  options.min_logs = 0;
  const Judgement judgement = Judge(logs, options);
  ASSERT_EQ(judgement.logs[6].offset, 10);
  const JudgedContest contest(logs, judgement, options);
  EXPECT_EQ(
      contest.Detail(6, 6),
      "2025-05-24 2355 (the log's time corrected by -10 minutes) is outside the contest "
      "period 2025-05-25 0000 - 2025-05-25 2359");
}

// "Where others miscopied you" lists the QSOs in which the partner copied
// this station's number wrong, and not the "PW" it copied right from a
// station the special-station list does not name (a busted exchange all
// the same).
TEST(JudgeReport, MiscopiesAreOnlyNumbersCopiedWrong) {
  const std::vector<JudgeLog> logs = {
      LogOf("R1AA", {"CW 0900 001 R6QQ PW", "CW 0910 002 R2BB 005"}),
      LogOf("R6QQ", {"CW 0900 PW R1AA 001"}),
      LogOf("R2BB", {"CW 0910 004 R1AA 002"}),
  };
  JudgeOptions options;
  options.min_logs = 0;
  options.stations = std::set<std::string>{"R5PW"};
  const Judgement judgement = Judge(logs, options);
  ASSERT_EQ(judgement.logs[0].qsos[0].verdict, Verdict::kBustedExchange);
  ASSERT_EQ(judgement.logs[0].qsos[1].verdict, Verdict::kBustedExchange);
  const JudgedContest contest(logs, judgement, options);
  EXPECT_TRUE(contest.MiscopiedBy(1).empty());
  ASSERT_EQ(contest.MiscopiedBy(2).size(), 1u);
  EXPECT_EQ(contest.MiscopiedBy(2)[0], std::make_pair(0, 1));
  EXPECT_NE(UbnReport(contest, 1).find("Where others miscopied you: 0"), std::string::npos)
      << UbnReport(contest, 1);
}

// With --both-ways and a penalty, the side that copied right loses the QSO
// but takes no penalty; the side that erred takes it: R1AA miscopies R2BB's
// number and busts R3CC's call (logging R3CX).
TEST(JudgeEngine, BothWaysDeniesThePartnerWithoutAPenalty) {
  const std::vector<JudgeLog> logs = {
      LogOf("R1AA", {"CW 0900 001 R2BB 009", "CW 0910 002 R3CX 007"}),
      LogOf("R2BB", {"CW 0900 004 R1AA 001"}),
      LogOf("R3CC", {"CW 0910 007 R1AA 002"}),
  };
  JudgeOptions options;
  options.min_logs = 0;
  options.both_ways = true;
  options.penalty = 2;
  const Judgement judgement = Judge(logs, options);
  const QsoJudgement& miscopied = judgement.logs[0].qsos[0];
  const QsoJudgement& busted = judgement.logs[0].qsos[1];
  const QsoJudgement& denied_number = judgement.logs[1].qsos[0];
  const QsoJudgement& denied_call = judgement.logs[2].qsos[0];
  EXPECT_EQ(miscopied.verdict, Verdict::kBustedExchange);
  EXPECT_EQ(miscopied.points, -2);
  EXPECT_EQ(busted.verdict, Verdict::kBustedCall);
  EXPECT_EQ(busted.points, -2);
  EXPECT_EQ(denied_number.verdict, Verdict::kBustedExchange);
  EXPECT_TRUE(denied_number.both_ways_denied);
  EXPECT_EQ(denied_number.points, 0);
  EXPECT_EQ(denied_call.verdict, Verdict::kBustedCall);
  EXPECT_TRUE(denied_call.both_ways_denied);
  EXPECT_EQ(denied_call.points, 0);
  EXPECT_EQ(judgement.logs[1].Score(), 0);
  EXPECT_EQ(judgement.logs[0].Score(), -4);
}

// The detail of a QSO denied for the partner's side says what went wrong
// there: a number miscopied, a call busted, or this station's own "PW" that
// the special-station list refuses (the partner copied it right).
TEST(JudgeReport, BothWaysDetailsSayWhatWentWrong) {
  const std::vector<JudgeLog> logs = {
      LogOf("R1AA",
            {"CW 0900 001 R2BB 009", "CW 0910 002 R3CX 007", "CW 0920 003 R6QQ PW"}),
      LogOf("R2BB", {"CW 0900 004 R1AA 001"}),
      LogOf("R3CC", {"CW 0910 007 R1AA 002"}),
      LogOf("R6QQ", {"CW 0920 PW R1AA 003"}),
  };
  JudgeOptions options;
  options.min_logs = 0;
  options.both_ways = true;
  options.stations = std::set<std::string>{"R5PW"};
  const Judgement judgement = Judge(logs, options);
  const JudgedContest contest(logs, judgement, options);
  EXPECT_EQ(contest.Detail(1, 0), "R1AA copied 009 for 004 (--both-ways)");
  EXPECT_EQ(contest.Detail(2, 0), "R1AA logged it as R3CX (--both-ways)");
  EXPECT_EQ(contest.Detail(3, 0),
            "sent PW, but R6QQ is not on the special-station list (--both-ways)");
  EXPECT_EQ(contest.Detail(0, 2), "R6QQ is not on the special-station list");
}

// With no valid QSO line anywhere and no --period, there is no period to
// name: the reports say so instead of naming the first day of 1970.
TEST(JudgeReport, NoValidLineNoPeriod) {
  const std::vector<JudgeLog> logs = {LogOf("R1AA", {"XX 0900 001 R2BB 001"})};
  ASSERT_TRUE(logs[0].qsos[0].invalid);
  const JudgeOptions options;
  const Judgement judgement = Judge(logs, options);
  EXPECT_FALSE(judgement.period_found);
  const JudgedContest contest(logs, judgement, options);
  for (const std::string& text :
       {UbnReport(contest, 0), ResultsText(contest), ResultsHtml(contest)}) {
    EXPECT_NE(text.find("none (no valid QSO line in any log)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("1970"), std::string::npos) << text;
  }
}

// A Cabrillo 2.0 log ranks by the operator category and the mode its
// CATEGORY: line names; CATEGORY-MODE: (3.0) comes before it.
TEST(JudgeLoad, CategoriesOfCabrillo2) {
  struct Case {
    const char* header;
    const char* category_operator;
    const char* category_mode;
  };
  const Case cases[] = {
      {"CATEGORY: SINGLE-OP ALL LOW CW\r\n", "SINGLE-OP", "CW"},
      {"CATEGORY: single-op all low mixed\r\n", "SINGLE-OP", "MIXED"},
      {"CATEGORY: MULTI-OP  ALL\tHIGH\r\n", "MULTI-OP", ""},
      {"CATEGORY: CHECKLOG\r\n", "CHECKLOG", ""},
      {"CATEGORY: SINGLE-OP ALL LOW CW\r\nCATEGORY-MODE: SSB\r\n", "SINGLE-OP", "SSB"},
      {"CATEGORY: SINGLE-OP ALL LOW CW\r\nCATEGORY-OPERATOR: MULTI-OP\r\n", "MULTI-OP",
       ""},
  };
  for (const Case& c : cases) {
    const JudgeLog log = LogOf("R1AA", {"CW 0900 001 R2BB 001"},
                               std::string("START-OF-LOG: 2.0\r\n") + c.header);
    EXPECT_EQ(log.category_operator, c.category_operator) << c.header;
    EXPECT_EQ(log.category_mode, c.category_mode) << c.header;
  }
}

// An invalid QSO line's detail names what is wrong with the line, not what
// the whole log lacks (filed under its first and last lines): here no
// START-OF-LOG:, CALLSIGN: or END-OF-LOG: where they belong.
TEST(JudgeLoad, AnInvalidLineGivesItsOwnReason) {
  const CabrilloLog read = ReadCabrillo(
      "QSO: 7012 CW 2025-05-25 0900 R1AA 599 001 R2BB 599 59\r\n"
      "CALLSIGN: R1AA\r\n"
      "QSO: 7012 CW 2025-05-25 0901 R1AA 599 002 R3CC 599 001\r\n"
      "QSO: 7012 CW 2025-05-25 0902 R1AA 599 003 R4DD 599\r\n");
  const JudgeLog log = ToJudgeLog("R1AA.cbr", read, CheckLog(read, {}));
  ASSERT_EQ(log.qsos.size(), 3u);
  EXPECT_TRUE(log.qsos[0].invalid);
  EXPECT_EQ(log.Field(0, JudgeField::kProblem),
            "exchange received \"59\" is not accepted (3 or 4 digits other than 599, or PW)");
  EXPECT_FALSE(log.qsos[1].invalid);
  EXPECT_EQ(log.Field(1, JudgeField::kProblem), "");
  EXPECT_TRUE(log.qsos[2].invalid);
  EXPECT_TRUE(log.Field(2, JudgeField::kProblem).starts_with("QSO line has 9 fields"))
      << log.Field(2, JudgeField::kProblem);
}

// Any CALLSIGN: gives a report file every system can write: a call of
// hundreds of characters, two such calls alike in their first part, and
// calls that Windows takes for devices. results.txt shows each call whole.
TEST(JudgeReport, EveryCallGetsAReportFileItsSystemCanWrite) {
  const std::string long_call = "R" + std::string(300, '1') + "A";
  const std::string long_other = "R" + std::string(300, '1') + "B";
  const std::vector<JudgeLog> logs = {OneQsoLog(long_call, "CON", "CW"),
                                      OneQsoLog(long_other, "CON", "CW"),
                                      OneQsoLog("CON", long_call, "CW"),
                                      OneQsoLog("LPT1", long_other, "CW")};
  JudgeOptions options;
  options.min_logs = 0;
  const Judgement judgement = Judge(logs, options);
  const JudgedContest contest(logs, judgement, options);
  EXPECT_EQ(contest.ReportName(0), long_call.substr(0, 40));
  EXPECT_EQ(contest.ReportName(1), long_call.substr(0, 40) + "-2");
  EXPECT_EQ(contest.ReportName(2), "CON_");
  EXPECT_EQ(contest.ReportName(3), "LPT1_");
  const fs::path dir = fs::temp_directory_path() / "velkaro_judge_report_names";
  fs::remove_all(dir);
  std::string error;
  ASSERT_TRUE(WriteJudgeFiles(contest, dir.string(), 2, &error)) << error;
  for (size_t a = 0; a < logs.size(); ++a)
    EXPECT_TRUE(fs::is_regular_file(dir / "ubn" / (contest.ReportName(a) + ".txt"))) << a;
  const std::string text = ResultsText(contest);
  EXPECT_NE(text.find(long_call + " "), std::string::npos);
  EXPECT_NE(text.find(long_other + " "), std::string::npos);
  fs::remove_all(dir);
}

// results.txt keeps its columns for a call written in other letters: the
// padding counts characters, not bytes.
TEST(JudgeReport, ResultsTextColumnsAlignForAnyLetters) {
  const std::string cyrillic =
      "\xD0\xA0"
      "1"
      "\xD0\x90\xD0\x90";  // "Р1АА"
  const std::vector<JudgeLog> logs = {OneQsoLog("R1AA", "R2BB", "CW"),
                                      OneQsoLog(cyrillic, "R1AA", "CW")};
  JudgeOptions options;
  options.min_logs = 0;
  const Judgement judgement = Judge(logs, options);
  const std::string text = ResultsText(JudgedContest(logs, judgement, options));
  // The blanks between a row's call and its claimed score.
  auto gap = [&](const std::string& call) {
    const size_t at = text.find("  " + call + " ");
    EXPECT_NE(at, std::string::npos) << call << "\n" << text;
    if (at == std::string::npos) return std::string::npos;
    const size_t from = at + 2 + call.size();
    return text.find_first_not_of(' ', from) - from;
  };
  EXPECT_EQ(gap(cyrillic), gap("R1AA")) << text;
}

TEST(JudgeReport, CsvCellsKeepTheirColumnsAndNeverReadAsFormulas) {
  const std::pair<const char*, const char*> cases[] = {
      {"R3AB", "\"R3AB\""},
      {"", "\"\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=1+2", "\"'=1+2\""},
      {"+7", "\"'+7\""},
      {"-R3AB", "\"'-R3AB\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"a=b", "\"a=b\""},
  };
  for (const auto& [text, cell] : cases) EXPECT_EQ(CsvText(text), cell) << text;
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

}  // namespace
}  // namespace velkaro::robot
