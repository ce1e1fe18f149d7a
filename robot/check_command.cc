/*
 * Checks Cabrillo log files from the command line and prints, for each file, its findings and a
 * summary line, either as text or as one JSON document at the end. AddCheckCommand registers the
 * "check" options and returns a closure that calls RunCheck once the command line is parsed.
 * RunCheck reads the period and the station list, then passes the files to CheckFiles along with a
 * callback that formats each result and raises the exit status. CheckFiles may check several files
 * at once on worker threads, each reusing its own scratch buffers, but it reports the results on
 * the calling thread strictly in file order. A file that cannot be read or checked becomes an
 * unreadable result; only failures outside a single file's check stop the whole run.
 */
#include "robot/check_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <thread>

namespace velkaro::robot {
namespace {

// For example, 1 gives "1 QSO" and 0 or 2 give "0 QSOs" and "2 QSOs".
std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* SeverityText(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// kCp1251, and any value not named here, falls through to "Windows-1251".
const char* EncodingText(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf16:
      return "UTF-16";
    case TextEncoding::kCp1251:
      break;
  }
  return "Windows-1251";
}

}  // namespace

// Gives the "FILE:LINE: error: TEXT" form that the command's footer promises, with the file name
// passed through PrintableText.
std::string FormatFinding(const std::string& file, const Finding& finding) {
  return PrintableText(file) + ":" + std::to_string(finding.line) + ": " +
         SeverityText(finding.severity) + ": " + finding.text;
}

std::string FormatSummary(const std::string& file, const CabrilloLog& log,
                          const LogCheck& check) {
  return FormatSummary(file, log.qsos.size(), check);
}

// Gives, for example, "LOG.cbr: 1 QSO, 0 errors, 2 warnings".
std::string FormatSummary(const std::string& file, size_t qso_count, const LogCheck& check) {
  return PrintableText(file) + ": " + Counted(qso_count, "QSO", "QSOs") + ", " +
         Counted(static_cast<size_t>(check.errors), "error", "errors") + ", " +
         Counted(static_cast<size_t>(check.warnings), "warning", "warnings");
}

namespace {

// What one thread reuses from log to log: the logs of a contest differ
// little in size, so after the first few no log allocates its lines again.
// Owned by the thread's function, never thread_local: the static Windows
// runtime runs thread_local destructors after the thread's storage is gone.
struct CheckScratch {
  std::string bytes;
  CabrilloLogView log;
};

// The view in `scratch.log` points into `scratch.bytes`, so both are overwritten here on every
// call. Ordinary failures come back as a result with `readable` false and `why` set, not as an
// exception.
FileCheck CheckOneFile(const std::string& file, const CheckOptions& options,
                       CheckScratch& scratch) {
  FileCheck result;
  result.file = file;
  std::string& bytes = scratch.bytes;
  CabrilloLogView& log = scratch.log;
  try {
    // ReadLogBytes refuses files over kMaxFileBytes or kMaxLogLines and fills `why` itself.
    if (!ReadLogBytes(file, &bytes, &result.why)) return result;
    ReadCabrilloView(bytes, &log);
    // This is set only after the read succeeds, so a throw from CheckLog below is still reported
    // as unreadable.
    result.readable = true;
    result.encoding = log.encoding;
    result.qso_count = log.qsos.size();
    result.check = CheckLog(log, options);
  } catch (const std::bad_alloc&) {
    result.readable = false;
    result.why = "too large to check (out of memory)";
  } catch (const std::exception& failure) {
    // Whatever else goes wrong with one file, the others are still checked.
    result.readable = false;
    result.why = std::string("cannot be checked: ") + failure.what();
  }
  return result;
}

}  // namespace

void CheckFiles(const std::vector<std::string>& files, const CheckOptions& options,
                unsigned threads, const std::function<void(FileCheck&)>& report) {
  // A value of 0 means one thread per processor; hardware_concurrency may return 0, so at least 1
  // is used.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // There are never more threads than files; with no files this becomes 0 and the serial loop runs
  // empty.
  threads = static_cast<unsigned>(std::min<size_t>(threads, files.size()));
  // This is the serial path, used for a single thread and when no worker could be started.
  auto check_here = [&] {
    CheckScratch scratch;
    for (const std::string& file : files) {
      FileCheck result = CheckOneFile(file, options, scratch);
      report(result);
    }
  };
  if (threads <= 1) return check_here();
  // Workers take the files in order; the caller reports them in order. A
  // worker that runs too far ahead of the reports waits.
  // The window is wide enough for the workers to go on through a few time
  // slices of a busy machine while the reporting thread waits for its turn
  // on a processor; a result is a few hundred kilobytes at most.
  const size_t window = static_cast<size_t>(threads) * 32;
  std::mutex mutex;
  std::condition_variable changed;
  // Each file has one slot: a worker fills it, and the reporter moves the result out and resets
  // the slot, so finished results do not pile up.
  std::vector<std::optional<FileCheck>> done(files.size());
  size_t next = 0;
  size_t reported = 0;
  // Out of memory beyond one file's own check, in a worker or in the
  // reports: every thread stops taking files, and the failure goes on to the
  // caller once the workers have ended.
  bool stopped = false;
  std::exception_ptr failure;  // a worker's
  auto work = [&] {
    try {
      CheckScratch scratch;
      std::unique_lock<std::mutex> lock(mutex);
      while (true) {
        // A worker waits while the window is full. With 4 threads the window is 128, so file
        // `next` is taken only while next < reported + 128.
        changed.wait(lock, [&] {
          return stopped || next >= files.size() || next < reported + window;
        });
        if (stopped || next >= files.size()) return;
        // The index is claimed under the lock, so each file is checked by exactly one worker.
        const size_t index = next++;
        // The lock is released during the check so other workers and the reporter can proceed.
        lock.unlock();
        FileCheck result = CheckOneFile(files[index], options, scratch);
        lock.lock();
        done[index] = std::move(result);
        // This wakes the reporter waiting on this index as well as any worker waiting for room.
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      stopped = true;
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads);
    // If reserve or thread creation throws, the workers already running take all the files, since
    // none is tied to a given thread.
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  } catch (const std::exception&) {
    // Out of threads or memory: the workers started do it all.
  }
  if (workers.empty()) return check_here();
  try {
    for (size_t index = 0; index < files.size(); ++index) {
      std::unique_lock<std::mutex> lock(mutex);
      // The reporter waits for this file's result, or for a stop.
      changed.wait(lock, [&] { return done[index].has_value() || stopped; });
      // A stop without a result here can come only from a worker, which has already stored its
      // failure.
      if (!done[index]) std::rethrow_exception(failure);
      FileCheck result = std::move(*done[index]);
      done[index].reset();
      // Advancing `reported` opens the window, and the notification lets waiting workers take more
      // files.
      reported = index + 1;
      changed.notify_all();
      lock.unlock();
      // The callback runs without the lock held, so workers keep checking while output is written.
      report(result);
    }
  } catch (...) {
    {
      // Whether the failure came from the callback or was rethrown from a worker, the workers are
      // stopped and joined before it propagates, because destroying a joinable std::thread
      // terminates the program.
      std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
    throw;
  }
  for (std::thread& worker : workers) worker.join();
}

std::function<int()> AddCheckCommand(CLI::App& app) {
  // The options are shared, so CLI11 writes the parsed values into the same object that the
  // returned closure later reads.
  auto options = std::make_shared<CheckCommandOptions>();
  CLI::App* check = app.add_subcommand(
      "check", "Check Cabrillo logs as the contest robot would and print every problem "
               "with its line number");
  check->add_option("logs", options->files, "Cabrillo log files (LOG.cbr)")
      ->required()
      ->type_name("LOG.cbr");
  check
      ->add_option("--period", options->period,
                   "The contest period, both ends included (default: the whole UTC day "
                   "on which most of the log's QSOs fall)")
      ->type_name("\"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"")
      ->check([](const std::string& text) -> std::string {
        // The period is validated while the command line is parsed; RunCheck parses it again to
        // get its value.
        return ParsePeriod(text) ? std::string()
                                 : "not a period \"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"";
      });
  check->add_option("--stations", options->stations,
                    "The special-station list (velkar.dat): warn about \"PW\" "
                    "received from or sent by a station not on it")
      ->type_name("FILE");
  check->add_flag("--json", options->json, "Print the findings as JSON");
  check->add_option("--threads", options->threads,
                    "Check this many files at once (default 0: one per processor)")
      ->type_name("N");
  check->footer(
      "Findings go to standard output as FILE:LINE: error: TEXT or FILE:LINE: warning: "
      "TEXT,\nthen one summary line per file. At most " +
      std::to_string(kCheckListedFindings) +
      " findings per file are listed, the first by line;\nthe counts include the rest "
      "(in --json: \"unlisted\").\n"
      "Exit status: 0 no file has an error, 1 some file has an error, 2 bad command "
      "line or unreadable file.");
  return [options] { return RunCheck(*options, std::cout, std::cerr); };
}

// A bad period or an unreadable station list returns kExitTrouble before any log is read.
int RunCheck(const CheckCommandOptions& options, std::ostream& out, std::ostream& err) {
  CheckOptions check_options;
  check_options.listed_findings = kCheckListedFindings;
  if (!options.period.empty()) {
    check_options.period = ParsePeriod(options.period);
    if (!check_options.period) {
      err << "velkaro-robot: --period: not a period \"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"\n";
      return kExitTrouble;
    }
  }
  if (!options.stations.empty()) {
    std::string bytes;
    std::string why;
    if (!ReadFileBytes(options.stations, &bytes, &why)) {
      err << "velkaro-robot: " << PrintableText(options.stations) << ": " << why << "\n";
      return kExitTrouble;
    }
    check_options.stations = StationsFromFile(bytes);
  }

  // The status only rises. For example, errors in the first file give 1, an unreadable second file
  // gives 2, and errors in a third file leave it at 2.
  int status = kExitClean;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  CheckFiles(options.files, check_options, options.threads, [&](FileCheck& result) {
    const std::string& file = result.file;
    if (!result.readable) {
      err << "velkaro-robot: " << PrintableText(file) << ": " << result.why << "\n";
      // In JSON, an unreadable file still gets an entry, marked "unreadable" with its reason.
      if (options.json) files.push_back({{"file", file}, {"unreadable", result.why}});
      status = kExitTrouble;
      return;
    }
    const LogCheck& check = result.check;
    if (check.errors > 0 && status == kExitClean) status = kExitErrors;
    if (options.json) {
      nlohmann::ordered_json findings = nlohmann::ordered_json::array();
      for (const Finding& finding : check.findings) {
        findings.push_back({{"line", finding.line},
                            {"severity", SeverityText(finding.severity)},
                            {"text", finding.text}});
      }
      files.push_back({{"file", file},
                       {"encoding", EncodingText(result.encoding)},
                       {"qsos", result.qso_count},
                       {"errors", check.errors},
                       {"warnings", check.warnings},
                       {"period",
                        {{"first", FormatMinutes(check.period.first)},
                         {"last", FormatMinutes(check.period.last)}}},
                       {"score", check.plugin_score},
                       {"findings", std::move(findings)},
                       {"unlisted", check.unlisted}});
      return;
    }
    // A file's text is built in full and written with a single insertion, keeping its lines
    // together.
    std::string text;
    for (const Finding& finding : check.findings) {
      text += FormatFinding(file, finding);
      text += '\n';
    }
    if (check.unlisted > 0) {
      text += PrintableText(file) + ": too many problems; the rest (" +
              std::to_string(check.unlisted) + ") are counted, not listed\n";
    }
    text += FormatSummary(file, result.qso_count, check);
    text += '\n';
    out << text;
  });
  // The JSON document is written only after every file has been reported; invalid UTF-8 is
  // replaced rather than making dump throw.
  if (options.json) {
    const nlohmann::ordered_json document = {{"files", std::move(files)}, {"status", status}};
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  }
  out.flush();
  return status;
}

}  // namespace velkaro::robot
