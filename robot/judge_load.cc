// Files are read, parsed and checked in parallel, one file per task; each
// task keeps only the compact log, so memory holds one full parse per thread
// at a time. Which file wins a call is decided afterwards, in name order, so
// the outcome does not depend on the threads.

#include "robot/judge_load.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "base/text_rules.h"
#include "cabrillo/header_categories.h"
#include "robot/utf8_path.h"
#include "robot/worker_threads.h"

namespace velkaro::robot {
namespace {

namespace fs = std::filesystem;

// "ДЕНЬ ВЕЛКАРО" in UTF-8, as the reader gives every text.
constexpr std::string_view kContestName =
    "\xD0\x94\xD0\x95\xD0\x9D\xD0\xAC "
    "\xD0\x92\xD0\x95\xD0\x9B\xD0\x9A\xD0\x90\xD0\xA0\xD0\x9E";

template <typename Log>
std::string TagValue(const Log& log, std::string_view tag) {
  const auto* line = FindTag(log, tag);
  return line ? std::string(line->value) : std::string();
}

std::optional<long long> Integer(const std::string& text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -v : v;
}

struct Slot {
  std::string name;
  fs::file_time_type modified{};
  bool read = false;
  bool has_lines = false;
  std::string contest;  // CONTEST: as written
  bool no_callsign = false;
  bool skip = false;  // not to be opened
  JudgeLog log;
  std::string problem;  // why the file is not judged
};

// Both read forms (the full one and the lean views) give the same log.
template <typename Log>
JudgeLog ToJudgeLogOf(const std::string& file, const Log& log, const LogCheck& check) {
  JudgeLog out;
  out.file = file;
  out.call = AsciiUpperCase(TagValue(log, "CALLSIGN"));
  if (out.call.empty()) {
    std::map<std::string, int> own;
    for (const auto& q : log.qsos)
      if (!q.own_call.empty()) ++own[AsciiUpperCase(q.own_call)];
    int best = 0;
    for (const auto& [call, count] : own)
      if (count > best) out.call = call, best = count;
  }
  out.category_operator = AsciiUpperCase(TagValue(log, "CATEGORY-OPERATOR"));
  out.category_mode = AsciiUpperCase(TagValue(log, "CATEGORY-MODE"));
  if (out.category_operator.empty()) {
    // Cabrillo 2.0: "CATEGORY: SINGLE-OP ALL LOW CW": the operator category
    // first, then band, power and often the mode, which ranks the log as
    // CATEGORY-MODE: does.
    std::istringstream words(AsciiUpperCase(TagValue(log, "CATEGORY")));
    words >> out.category_operator;
    for (std::string word; out.category_mode.empty() && words >> word;)
      if (std::find(std::begin(kCategoryModes), std::end(kCategoryModes), word) !=
          std::end(kCategoryModes))
        out.category_mode = word;
  }
  out.name = TagValue(log, "NAME");
  out.club = TagValue(log, "CLUB");
  out.claimed = Integer(TagValue(log, "CLAIMED-SCORE"));

  // The first error the check reports on each line about the line itself.
  std::unordered_map<int, const std::string*> problem;
  for (const Finding& f : check.findings)
    if (f.severity == Severity::kError && !f.about_log) problem.emplace(f.line, &f.text);
  auto valid = [&](size_t i) { return i < check.qsos.size() && check.qsos[i].valid; };
  // Why QSO i is not valid; empty when it is.
  auto reason_of = [&](size_t i) -> std::string_view {
    if (valid(i)) return {};
    auto it = problem.find(log.qsos[i].line);
    return it != problem.end() ? std::string_view(*it->second) : "refused by the check";
  };
  // Room for every field, so that the texts are allocated once.
  size_t bytes = 0;
  for (size_t i = 0; i < log.qsos.size(); ++i) {
    const auto& q = log.qsos[i];
    bytes += q.date.size() + q.time.size() + q.mode.size() + q.freq.size() +
             q.nr_sent.size() + q.call.size() + q.nr_rcvd.size() + reason_of(i).size();
  }
  out.texts.reserve(bytes + JudgeLog::kTextSlack);
  out.qsos.reserve(log.qsos.size());
  std::string upper;
  for (size_t i = 0; i < log.qsos.size(); ++i) {
    const auto& q = log.qsos[i];
    // Calls are compared in upper case, as other loggers may write "r3ab";
    // most are written so, and need no copy.
    std::string_view call = q.call;
    if (std::any_of(call.begin(), call.end(),
                    [](char c) { return c >= 'a' && c <= 'z'; })) {
      upper = AsciiUpperCase(call);
      call = upper;
    }
    const std::string_view fields[kJudgeFieldCount] = {
        q.date, q.time, q.mode, q.freq, q.nr_sent, call, q.nr_rcvd, reason_of(i)};
    const QsoVerdict* read = i < check.qsos.size() ? &check.qsos[i] : nullptr;
    out.AddQso(q.line, fields, !valid(i), read ? read->time : kNoTime,
               read ? read->mode : rules::ContestMode::kNone);
  }
  return out;
}

}  // namespace

JudgeLog ToJudgeLog(const std::string& file, const CabrilloLog& log,
                    const LogCheck& check) {
  return ToJudgeLogOf(file, log, check);
}

JudgeLog ToJudgeLog(const std::string& file, const CabrilloLogView& log,
                    const LogCheck& check) {
  return ToJudgeLogOf(file, log, check);
}

bool LoadContest(const std::string& dir, const CheckOptions& check, int threads,
                 LoadedContest* out, std::string* error) {
  std::vector<Slot> slots;
  std::error_code ec;
  fs::directory_iterator it(PathOf(dir), ec), end;
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      *error = dir + ": " + ec.message();
      return false;
    }
    std::error_code kind;
    Slot slot;
    slot.name = Utf8Of(it->path().filename());
    if (it->is_directory(kind)) continue;
    if (!it->is_regular_file(kind)) {
      // A dangling link, a pipe, a device: never opened (a pipe would block).
      slot.problem = "cannot be read (not a regular file); not judged";
      slot.skip = true;
    } else {
      slot.modified = it->last_write_time(kind);
    }
    slots.push_back(std::move(slot));
  }
  std::sort(slots.begin(), slots.end(),
            [](const Slot& l, const Slot& r) { return l.name < r.name; });

  std::atomic<size_t> next{0};
  auto work = [&]() {
    // One buffer and one lean read per thread, reused for every file.
    std::string bytes, why;
    CabrilloLogView log;
    for (size_t k = next++; k < slots.size(); k = next++) {
      Slot& slot = slots[k];
      if (slot.skip) continue;
      const std::string path = Utf8Of(PathOf(dir) / PathOf(slot.name));
      try {
        if (!ReadLogBytes(path, &bytes, &why)) {
          slot.problem = "cannot be read (" + why + "); not judged";
          continue;
        }
        slot.read = true;
        ReadCabrilloView(bytes, &log);
        if (log.lines.empty()) {
          slot.problem = "empty file; not judged";
          continue;
        }
        const LogCheck checked = CheckLog(log, check);
        slot.contest = TagValue(log, "CONTEST");
        slot.no_callsign = TagValue(log, "CALLSIGN").empty();
        slot.log = ToJudgeLog(slot.name, log, checked);
        if (slot.log.call.empty())
          slot.problem = "no CALLSIGN: and no QSO line that gives a call; not judged";
      } catch (const std::bad_alloc&) {
        // A file of millions of short lines takes many times its size.
        slot.log = JudgeLog();
        slot.problem = "too large to judge (out of memory); not judged";
        std::string().swap(bytes);
        log = CabrilloLogView();
      }
    }
  };
  const int count = std::max(1, std::min(threads, static_cast<int>(slots.size())));
  RunOnThreads(count, [&](int) { work(); });

  // One log per call: a log of this contest before one of another (an
  // operator's newer log of another contest must not replace the real one),
  // then the newest file, then the last name. Every other file of the call
  // names the one finally judged.
  auto ours = [&](size_t k) { return slots[k].contest == kContestName; };
  std::unordered_map<std::string, size_t> winner;
  std::vector<size_t> losers;
  for (size_t k = 0; k < slots.size(); ++k) {
    const Slot& slot = slots[k];
    if (!slot.problem.empty()) continue;
    auto [at, added] = winner.emplace(slot.log.call, k);
    if (added) continue;
    const size_t held = at->second;
    const bool wins =
        ours(k) != ours(held) ? ours(k) : slot.modified >= slots[held].modified;
    losers.push_back(wins ? held : k);
    if (wins) at->second = k;
  }
  for (size_t k : losers) {
    Slot& loser = slots[k];
    const size_t judged = winner.at(loser.log.call);
    loser.problem = "CALLSIGN: " + loser.log.call + " again; the " +
                    (ours(judged) && !ours(k) ? "file of this contest " : "newer file ") +
                    slots[judged].name + " is judged instead";
  }
  for (Slot& slot : slots) {
    if (!slot.problem.empty()) {
      out->messages.push_back(slot.name + ": " + slot.problem);
      continue;
    }
    if (slot.contest != kContestName)
      out->messages.push_back(slot.name + ": CONTEST: is \"" + slot.contest +
                              "\", not this contest; judged all the same");
    if (slot.no_callsign)
      out->messages.push_back(slot.name + ": no CALLSIGN:; judged as " + slot.log.call +
                              ", the call its QSO lines give");
    out->logs.push_back(std::move(slot.log));
  }
  return true;
}

}  // namespace velkaro::robot
