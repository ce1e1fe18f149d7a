// The cross-check runs in passes over all logs, each log by one thread at a
// time: call numbering, the period, the clock offsets, duplicates, exact
// pairing, pairing across busted calls, then verdicts with points. Each log
// files its QSOs in a hash table by (worked call, mode); since only the first
// QSO of a call and mode takes part in matching, each key names at most one
// QSO. A QSO's partner line is looked up once and what the pairing needs of
// it is copied into the QSO's own entry, since that look-up, a cache miss in
// another log, is the cross-check's main cost.

#include "robot/judge_engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "robot/judge_tables.h"
#include "robot/log_check.h"
#include "robot/worker_threads.h"
#include "rules/contest_rules.h"

namespace velkaro::robot {
namespace {

constexpr int kClockWindow = 30;    // minutes: pairs used to find an offset
constexpr int kClockMinPairs = 5;   // pairs needed to correct a clock
constexpr int kClockMinOffset = 2;  // minutes: smaller offsets are left alone
// Minutes from the median within which a pair agrees with it: a pair that
// the correction brings within the matching window agrees, but never less
// than a minute (both logs round their times to the minute, and operators
// log a minute apart) nor more than three (a window of half an hour would
// let every pair agree, and a partner's wrong clock pass for the log's own).
constexpr int kClockAgreementLeast = 1;
constexpr int kClockAgreementMost = 3;

// A mode index: the rule book's contest mode as a number; kModes (none) for
// a line without one. KeyOf keeps it in two bits.
constexpr int kModes = static_cast<int>(rules::ContestMode::kNone);
static_assert(kModes < 4);

// The host's name of a mode index, as the rule book compares modes.
std::string_view HostMode(int mode) {
  switch (static_cast<rules::ContestMode>(mode)) {
    case rules::ContestMode::kCw:
      return rules::kModeCw;
    case rules::ContestMode::kSsb:
      return rules::kModeSsb;
    case rules::ContestMode::kRtty:
      return rules::kModeRtty;
    case rules::ContestMode::kNone:
      break;
  }
  return {};
}

// An exchange as a number, so that comparing two logs' exchanges needs
// neither log's texts: "PW", or up to six digits with their count (so "045"
// and "45" differ); kOddExchange for any other text.
constexpr int32_t kPwExchange = 1 << 30;
constexpr int32_t kOddExchange = -1;
int32_t ExchangeCode(std::string_view text) {
  if (text == rules::kSpecialExchange) return kPwExchange;
  if (text.empty() || text.size() > 6) return kOddExchange;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kOddExchange;
    value = value * 10 + (c - '0');
  }
  return value + static_cast<int32_t>(text.size() << 24);
}

// What the pairing needs of a partner's line.
struct PartnerLine {
  int32_t qso = -1;  // its index in the partner's log, -1 for none
  int32_t sent = kOddExchange;
  int32_t rcvd = kOddExchange;
  int32_t line = 0;
  int64_t raw = 0;
};

// Per-QSO working data of the passes. A pass on several threads writes only
// its own log's entries (the look-up of partner lines also the partner's
// first_partner, which no other thread writes or reads in that pass), and
// reads another log's entries only in members that were written before it
// began.
struct Work {
  int64_t raw = 0;              // minutes as logged
  int32_t sent = kOddExchange;  // ExchangeCode of the numbers
  int32_t rcvd = kOddExchange;
  int32_t call_id = -1;  // numbered per worker first, then contest-wide
  int32_t line = 0;      // the line number
  // For the first valid QSO of its call and mode: the partner log's first
  // valid QSO with this log's call in the same mode, copied here so that the
  // passes after the look-up never revisit the partner's log.
  PartnerLine first_partner;
  int8_t mode = kModes;
  bool has_time = false;      // a valid line with a real date and time
  bool first_of_key = false;  // the log's first valid timed QSO of its call and mode
  bool takes_part = false;    // valid, inside the period, first of its call and mode
  bool paired = false;
  bool copied_right = false;          // paired, and the partner's sent number copied
  bool partner_copied_right = false;  // paired exactly, and the partner copied ours
  int8_t points = 0;  // the rule book's points for the exchange received (valid lines)

  PartnerLine AsPartner(int32_t index) const {
    return PartnerLine{index, sent, rcvd, line, raw};
  }
};

// Two exchanges are the same: by their codes, or by their texts when either
// is odd (lines the check accepts never have odd exchanges).
template <typename TextA, typename TextB>
bool Same(int32_t code_a, int32_t code_b, const TextA& text_a, const TextB& text_b) {
  if (code_a != kOddExchange && code_b != kOddExchange) return code_a == code_b;
  return text_a() == text_b();
}

// Runs body(worker, a) for every a in [0, n) on `threads` threads (at least
// one), numbered from 0 as `worker`.
template <typename Body>
void ForEachLogOnWorker(int n, int threads, const Body& body) {
  std::atomic<int> next{0};
  auto run = [&](int worker) {
    for (int a = next++; a < n; a = next++) body(worker, a);
  };
  RunOnThreads(std::min(threads, n), run);
}

// Runs body(a) for every a in [0, n) on `threads` threads (at least one).
template <typename Body>
void ForEachLog(int n, int threads, const Body& body) {
  ForEachLogOnWorker(n, threads, [&](int, int a) { body(a); });
}

// Median of the samples; of an even count's middle two, the one nearer zero
// (when the pairs split evenly, the smaller correction is the safer one).
int Median(std::vector<int>& samples) {
  const size_t mid = (samples.size() - 1) / 2;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(mid),
                   samples.end());
  const int lower = samples[mid];
  if (samples.size() % 2 == 1) return lower;
  const int upper = *std::min_element(samples.begin() + static_cast<long>(mid) + 1,
                                      samples.end());
  return std::abs(upper) < std::abs(lower) ? upper : lower;
}

// One cross-check of a contest: the passes in order, with what they hand on
// to each other as members. Each pass over the logs runs on the option's
// threads, a log on one thread at a time.
class CrossCheck {
 public:
  CrossCheck(const std::vector<JudgeLog>& logs, const JudgeOptions& options)
      : logs_(logs),
        options_(options),
        n_(static_cast<int>(logs.size())),
        threads_(std::max(1, options.threads)),
        work_(logs.size()),
        tables_(logs.size()),
        offset_(logs.size(), 0) {
    result_.logs.resize(logs.size());
  }

  Judgement Run() {
    ReadLines();
    NumberCalls();
    FindPeriod();
    FileKeys();
    LookUpPartners();
    FixClocks();
    MarkDupes();
    PairExactly();
    PairBustedCalls();
    GiveVerdicts();
    return std::move(result_);
  }

 private:
  // What a thread numbers in the first pass: its own calls.
  struct alignas(64) WorkerCalls {  // a cache line of its own for each thread
    CallNumbers ids;
    std::vector<int32_t> count;  // by the worker's call id: its logs holding it
    std::vector<int32_t> last;   // by the worker's call id: the last such log
  };

  // Every valid line's fields as numbers, its call numbered by the worker's
  // own table (no thread waits for another), and its UTC day counted.
  void ReadLines() {
    worker_calls_.resize(static_cast<size_t>(threads_));
    log_worker_.assign(logs_.size(), 0);
    log_days_.resize(logs_.size());
    ForEachLogOnWorker(n_, threads_, [&](int worker, int a) {
      const JudgeLog& log = logs_[a];
      WorkerCalls& calls = worker_calls_[static_cast<size_t>(worker)];
      log_worker_[a] = worker;
      // Allocated here, so that both threads share the first touch of pages.
      auto& w = work_[a];
      w.resize(log.qsos.size());
      auto& days = log_days_[a];
      for (size_t i = 0; i < log.qsos.size(); ++i) {
        const JudgeQso& q = log.qsos[i];
        Work& x = w[i];
        x.line = q.line;
        if (q.invalid) continue;
        const auto [id, added] = calls.ids.Intern(log.Field(q, JudgeField::kCall));
        if (added) calls.count.push_back(0), calls.last.push_back(-1);
        if (calls.last[id] != a) calls.last[id] = a, ++calls.count[id];
        x.call_id = id;
        // The check has read the mode and the time.
        x.mode = static_cast<int8_t>(q.mode);
        x.sent = ExchangeCode(log.Field(q, JudgeField::kNrSent));
        const std::string_view rcvd = log.Field(q, JudgeField::kNrRcvd);
        x.rcvd = ExchangeCode(rcvd);
        x.points = static_cast<int8_t>(rules::PointsFor(rcvd));
        x.has_time = q.minute != kNoTime;
        x.raw = x.has_time ? q.minute : 0;
        if (!x.has_time) continue;
        const int64_t day = x.raw >= 0 ? x.raw / 1440 : (x.raw - 1439) / 1440;
        auto found = std::find_if(days.begin(), days.end(),
                                  [&](const auto& d) { return d.first == day; });
        if (found == days.end())
          days.emplace_back(day, 1);
        else
          ++found->second;
      }
    });
  }

  // The number of `call` contest-wide.
  int32_t Intern(std::string_view call) {
    const auto [id, added] = ids_.Intern(call);
    if (added) call_log_.push_back(-1), call_count_.push_back(0);
    return id;
  }

  // Calls numbered contest-wide: the logs' own calls first, then each
  // worker's calls; which log each call sent, and in how many logs each
  // appears on a valid line.
  void NumberCalls() {
    log_call_.resize(logs_.size());
    for (int a = 0; a < n_; ++a) {
      log_call_[a] = Intern(logs_[a].call);
      call_log_[log_call_[a]] = a;
    }
    contest_id_.resize(worker_calls_.size());
    for (size_t t = 0; t < worker_calls_.size(); ++t) {
      const WorkerCalls& calls = worker_calls_[t];
      for (size_t id = 0; id < calls.ids.texts().size(); ++id) {
        const int32_t global = Intern(calls.ids.texts()[id]);
        contest_id_[t].push_back(global);
        call_count_[global] += calls.count[id];
      }
    }
    std::vector<WorkerCalls>().swap(worker_calls_);
  }

  // The period: by default the UTC day on which most valid lines fall.
  void FindPeriod() {
    if (options_.period) {
      result_.period_start = options_.period->first;
      result_.period_end = options_.period->second;
      return;
    }
    std::unordered_map<int64_t, int64_t> per_day;
    for (const auto& days : log_days_)
      for (const auto& [day, count] : days) per_day[day] += count;
    result_.period_found = !per_day.empty();
    int64_t best_day = 0, best = -1;
    for (const auto& [day, count] : per_day)
      if (count > best || (count == best && day < best_day)) best_day = day, best = count;
    result_.period_start = best_day * 1440;
    result_.period_end = best_day * 1440 + 1439;
  }

  bool InPeriod(int64_t minute) const {
    return minute >= result_.period_start && minute <= result_.period_end;
  }

  // Every log's valid timed QSOs filed by key, in line order: the first of
  // each key is looked up from the partner's side for the clock and the
  // pairing; after the clock, the first inside the period takes part and the
  // later ones are duplicates.
  void FileKeys() {
    ForEachLog(n_, threads_, [&](int a) {
      auto& w = work_[a];
      const std::vector<int32_t>& to_contest =
          contest_id_[static_cast<size_t>(log_worker_[a])];
      size_t keyed = 0;
      for (Work& x : w) {
        if (x.call_id < 0) continue;
        x.call_id = to_contest[static_cast<size_t>(x.call_id)];
        if (x.mode != kModes && x.has_time) ++keyed;
      }
      tables_[a].Reset(keyed);
      for (size_t i = 0; i < w.size(); ++i) {
        Work& x = w[i];
        if (x.call_id < 0 || x.mode == kModes || !x.has_time) continue;
        x.first_of_key =
            tables_[a].AddFirst(KeyOf(x.call_id, x.mode), static_cast<int32_t>(i));
      }
    });
    std::vector<std::vector<int32_t>>().swap(contest_id_);
  }

  // Each first QSO's partner line, looked up once per pair of logs: the
  // pairing is symmetric (A's first QSO with B in a mode and B's first QSO
  // with A in it name each other), so the log of the lower index looks up
  // the other's line and fills both entries; each entry has one writer. What
  // the pairing needs of the partner's line is copied into the QSO's own
  // entry, and the pairs that match exactly (calls, mode, both exchanges)
  // within a wide window are kept for the clock: (partner log, time
  // difference), the partner's side handed over after the pass.
  void LookUpPartners() {
    links_.resize(logs_.size());
    // The look-ups of a log, each a cache miss in another log's table and
    // another in that log's entries: both are started a few look-ups ahead.
    struct Lookup {
      int32_t i, b, j;
      int64_t key;
    };
    struct Link {
      int32_t to, from, diff;
    };
    // Each thread's lists on cache lines of their own: they grow look-up by
    // look-up.
    struct alignas(64) WorkerLists {
      std::vector<Lookup> lookups;
      std::vector<Link> handed;  // (log b, partner a, minutes) for b's list
    };
    std::vector<WorkerLists> lists(static_cast<size_t>(threads_));
    ForEachLogOnWorker(n_, threads_, [&](int worker, int a) {
      auto& w = work_[a];
      std::vector<Lookup>& lookups = lists[static_cast<size_t>(worker)].lookups;
      std::vector<Link>& handed = lists[static_cast<size_t>(worker)].handed;
      lookups.clear();
      for (size_t i = 0; i < w.size(); ++i) {
        const Work& x = w[i];
        if (!x.first_of_key) continue;
        const int b = call_log_[x.call_id];
        if (b <= a) continue;
        lookups.push_back({static_cast<int32_t>(i), b, -1, KeyOf(log_call_[a], x.mode)});
      }
      // The partner's line is filled by the log of A's call alone: were two
      // logs of one call judged, both would write it.
      const bool owner = call_log_[log_call_[a]] == a;
      // Gathered here and stored once: the logs' lists sit side by side, and
      // a list of the other thread's log may share a cache line with ours.
      std::vector<std::pair<int32_t, int32_t>> links;
      constexpr size_t kAhead = 8;
      const size_t m = lookups.size();
      for (size_t t = 0; t < m + kAhead; ++t) {
        if (t + kAhead < m)
          tables_[lookups[t + kAhead].b].Prefetch(lookups[t + kAhead].key);
        if (t < m) {
          Lookup& look = lookups[t];
          look.j = tables_[look.b].First(look.key);
          if (look.j >= 0) __builtin_prefetch(&work_[look.b][look.j], 1);
        }
        if (t < kAhead) continue;
        // Plain names, not a structured binding: the lambdas below capture
        // them, which clang before 16 refuses for bindings.
        const Lookup& done = lookups[t - kAhead];
        const int32_t i = done.i, b = done.b, j = done.j;
        if (j < 0) continue;
        Work& x = w[i];
        Work& y_entry = work_[b][j];
        x.first_partner = y_entry.AsPartner(j);
        if (owner) y_entry.first_partner = x.AsPartner(i);
        const PartnerLine& y = x.first_partner;
        if (!options_.clock_fix) continue;
        const int64_t diff = x.raw - y.raw;
        if (std::llabs(diff) > 4 * kClockWindow) continue;
        const JudgeLog& la = logs_[a];
        const JudgeLog& lb = logs_[b];
        if (!Same(
                x.rcvd, y.sent, [&] { return la.Field(i, JudgeField::kNrRcvd); },
                [&] { return lb.Field(j, JudgeField::kNrSent); }) ||
            !Same(
                y.rcvd, x.sent, [&] { return lb.Field(j, JudgeField::kNrRcvd); },
                [&] { return la.Field(i, JudgeField::kNrSent); }))
          continue;
        links.emplace_back(b, static_cast<int32_t>(diff));
        if (owner) handed.push_back({b, a, static_cast<int32_t>(-diff)});
      }
      links_[a] = std::move(links);
    });
    // The partners' sides. The order of a log's pairs does not matter: the
    // clock takes their median and counts them.
    for (const WorkerLists& worker : lists)
      for (const Link& link : worker.handed) links_[link.to].emplace_back(link.from, link.diff);
  }

  // Clock offsets from the exactly matching pairs. A second round measures
  // against the partners' corrected clocks, so one log's wrong clock does
  // not leak into its partners' figures. Last, a correction stands only
  // when most of the log's pairs agree with it, measured against the
  // partners' final clocks: a log with few partners, one of whose clocks is
  // wrong, must not take that error as its own.
  void FixClocks() {
    if (options_.clock_fix) {
      std::vector<int> pairs(logs_.size(), 0);
      // The differences to the partners' corrected clocks within the window.
      auto samples_of = [&](int a) {
        std::vector<int> samples;
        for (const auto& [b, raw_diff] : links_[a]) {
          const int diff = raw_diff + offset_[b];
          if (std::abs(diff) <= kClockWindow) samples.push_back(diff);
        }
        return samples;
      };
      for (int round = 0; round < 2; ++round) {
        std::vector<int> next(logs_.size(), 0);
        ForEachLog(n_, threads_, [&](int a) {
          std::vector<int> samples = samples_of(a);
          pairs[a] = static_cast<int>(samples.size());
          if (static_cast<int>(samples.size()) >= kClockMinPairs) {
            const int median = Median(samples);
            if (std::abs(median) >= kClockMinOffset) next[a] = median;
          }
        });
        offset_ = next;
      }
      std::vector<int> agreed(offset_);
      const int agreement =
          std::clamp(options_.window, kClockAgreementLeast, kClockAgreementMost);
      ForEachLog(n_, threads_, [&](int a) {
        if (offset_[a] == 0) return;
        const std::vector<int> samples = samples_of(a);
        const auto agree = std::count_if(samples.begin(), samples.end(), [&](int diff) {
          return std::abs(diff - offset_[a]) <= agreement;
        });
        if (agree < kClockMinPairs || 2 * static_cast<size_t>(agree) <= samples.size())
          agreed[a] = 0;
      });
      offset_ = std::move(agreed);
      for (int a = 0; a < n_; ++a) {
        result_.logs[a].offset = offset_[a];
        result_.logs[a].offset_pairs = pairs[a];
      }
    }
    std::vector<std::vector<std::pair<int32_t, int32_t>>>().swap(links_);
  }

  // Period on corrected times, then duplicates among the valid lines inside
  // it: a later QSO that the rule book calls the same contact as an earlier
  // one scores nothing.
  void MarkDupes() {
    const std::string_view band = rules::kContestBand;
    ForEachLog(n_, threads_, [&](int a) {
      const JudgeLog& log = logs_[a];
      auto& w = work_[a];
      auto& judged = result_.logs[a].qsos;
      // Allocated here and written at once, while its memory is at hand.
      judged.resize(w.size());
      // In line order, the first line of each key inside the period takes
      // part; a later one that the rule book calls the same contact is a
      // duplicate of it. (An invalid line has no time.)
      for (size_t i = 0; i < w.size(); ++i) {
        Work& x = w[i];
        QsoJudgement& j = judged[i];
        if (!x.has_time || x.mode == kModes) {
          j.verdict = Verdict::kInvalid;
          continue;
        }
        j.minute = x.raw - offset_[a];
        if (!InPeriod(j.minute)) {
          j.verdict = Verdict::kOutsidePeriod;
          continue;
        }
        const int32_t f =
            tables_[a].ClaimInPeriod(KeyOf(x.call_id, x.mode), static_cast<int32_t>(i));
        if (f < 0) {
          x.takes_part = true;
        } else if (rules::IsSameContact(log.Field(i, JudgeField::kCall), band,
                                        HostMode(x.mode), log.Field(f, JudgeField::kCall),
                                        band, HostMode(w[f].mode))) {
          j.verdict = Verdict::kDupe;
          j.dupe_of = f;
        }
      }
    });
  }

  bool OnList(std::string_view call) const {
    return options_.stations && options_.stations->count(std::string(call)) > 0;
  }

  // What A (QSO i of log a, receiving `rcvd`) copied from B (QSO j of log b,
  // sending `sent`): right unless the number differs, or a "PW" comes from a
  // station the list does not name. The texts are read only when either
  // exchange is odd (never on lines the check accepts).
  bool Copied(int a, int i, int32_t rcvd, int b, int j, int32_t sent) const {
    if (!Same(
            rcvd, sent, [&] { return logs_[a].Field(i, JudgeField::kNrRcvd); },
            [&] { return logs_[b].Field(j, JudgeField::kNrSent); }))
      return false;
    return !(rcvd == kPwExchange && options_.stations && !log_on_list_[b]);
  }

  // Exact pairs: B's QSO with A in the same mode within the window. Each
  // side finds the other by the same test, so every log is paired by its own
  // thread and writes only its own entries.
  void PairExactly() {
    log_on_list_.resize(logs_.size());
    for (int a = 0; a < n_; ++a) log_on_list_[a] = OnList(logs_[a].call);
    ForEachLog(n_, threads_, [&](int a) {
      for (int32_t i = 0; i < static_cast<int32_t>(work_[a].size()); ++i) {
        Work& x = work_[a][i];
        if (!x.takes_part) continue;
        const int b = call_log_[x.call_id];
        if (b < 0 || b == a) continue;
        // The partner's first line of the key, copied at the look-up, serves
        // unless either side's first line of the key fell outside the period.
        PartnerLine y = x.first_partner;
        if (x.first_of_key && y.qso < 0) continue;
        if (!x.first_of_key || !InPeriod(y.raw - offset_[b])) {
          const int32_t first_inside =
              tables_[b].FirstInPeriod(KeyOf(log_call_[a], x.mode));
          if (first_inside < 0) continue;
          y = work_[b][first_inside].AsPartner(first_inside);
        }
        const int32_t j = y.qso;
        QsoJudgement& qa = result_.logs[a].qsos[i];
        if (std::llabs(qa.minute - (y.raw - offset_[b])) > options_.window) continue;
        x.paired = true;
        qa.partner_log = b, qa.partner_qso = j, qa.partner_line = y.line;
        // Judged now, while the partner's line is at hand: what A copied, and
        // (for --both-ways) what B copied.
        x.copied_right = Copied(a, i, x.rcvd, b, j, y.sent);
        x.partner_copied_right = Copied(b, j, y.rcvd, a, i, x.sent);
      }
    });
  }

  // Busted calls: an unpaired QSO of A with X, and an unpaired QSO with A in
  // the same mode within the window in the log of a call close to X. Logs are
  // found through their calls with one character deleted (or none): two calls
  // one edit apart share such a text. The closest times pair first.
  void PairBustedCalls() {
    std::unordered_map<std::string, std::vector<int32_t>> by_deletion;
    for (int a = 0; a < n_; ++a) {
      const std::string& call = logs_[a].call;
      by_deletion[call].push_back(a);
      for (size_t k = 0; k < call.size(); ++k) {
        std::string d = call;
        d.erase(k, 1);
        by_deletion[d].push_back(a);
      }
    }
    const std::vector<std::string_view>& call_text = ids_.texts();
    // The logs close to each call of an unpaired QSO, found once per call.
    std::vector<std::vector<int32_t>> near_logs(call_text.size());
    std::vector<std::vector<int32_t>> log_unpaired(logs_.size());
    ForEachLog(n_, threads_, [&](int a) {
      std::vector<int32_t> unpaired;  // stored once: the logs' lists sit side by side
      for (const Work& x : work_[a])
        if (x.takes_part && !x.paired) unpaired.push_back(x.call_id);
      log_unpaired[a] = std::move(unpaired);
    });
    std::vector<int32_t> unpaired_calls;
    {
      std::vector<bool> seen(call_text.size(), false);
      for (const std::vector<int32_t>& ids_of_log : log_unpaired)
        for (int32_t id : ids_of_log)
          if (!seen[id]) seen[id] = true, unpaired_calls.push_back(id);
    }
    std::vector<std::vector<int32_t>>().swap(log_unpaired);
    ForEachLog(static_cast<int>(unpaired_calls.size()), threads_, [&](int k) {
      const int32_t id = unpaired_calls[static_cast<size_t>(k)];
      std::vector<int32_t> near;  // stored once: the calls' lists sit side by side
      const std::string_view wrong = call_text[id];
      auto add = [&](const std::string& text) {
        auto it = by_deletion.find(text);
        if (it != by_deletion.end())
          near.insert(near.end(), it->second.begin(), it->second.end());
      };
      add(std::string(wrong));
      for (size_t d = 0; d < wrong.size(); ++d) {
        std::string deleted(wrong);
        deleted.erase(d, 1);
        add(deleted);
      }
      std::sort(near.begin(), near.end());
      near.erase(std::unique(near.begin(), near.end()), near.end());
      near.erase(
          std::remove_if(near.begin(), near.end(),
                         [&](int32_t c) { return !IsCloseCall(logs_[c].call, wrong); }),
          near.end());
      near_logs[id] = std::move(near);
    });
    struct Candidate {
      int64_t gap;
      int32_t a, i, c, j;
    };
    std::vector<std::vector<Candidate>> log_candidates(logs_.size());
    ForEachLog(n_, threads_, [&](int a) {
      std::vector<Candidate> found;  // stored once: the logs' lists sit side by side
      for (int32_t i = 0; i < static_cast<int32_t>(work_[a].size()); ++i) {
        const Work& x = work_[a][i];
        if (!x.takes_part || x.paired) continue;
        for (int32_t c : near_logs[x.call_id]) {
          if (c == a) continue;
          const int32_t j = tables_[c].FirstInPeriod(KeyOf(log_call_[a], x.mode));
          if (j < 0 || work_[c][j].paired) continue;
          const int64_t gap =
              std::llabs(result_.logs[a].qsos[i].minute - result_.logs[c].qsos[j].minute);
          if (gap > options_.window) continue;
          found.push_back({gap, a, i, c, j});
        }
      }
      log_candidates[a] = std::move(found);
    });
    std::vector<KeyTable>().swap(tables_);
    std::vector<Candidate> candidates;
    for (auto& found : log_candidates)
      candidates.insert(candidates.end(), found.begin(), found.end());
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& l, const Candidate& r) {
                return std::tie(l.gap, l.a, l.i, l.c, l.j) <
                       std::tie(r.gap, r.a, r.i, r.c, r.j);
              });
    for (const Candidate& k : candidates) {
      Work& x = work_[k.a][k.i];
      Work& y = work_[k.c][k.j];
      if (x.paired || y.paired) continue;
      x.paired = y.paired = true;
      QsoJudgement& qa = result_.logs[k.a].qsos[k.i];
      QsoJudgement& qc = result_.logs[k.c].qsos[k.j];
      qa.partner_log = k.c, qa.partner_qso = k.j, qa.partner_line = y.line;
      qc.partner_log = k.a, qc.partner_qso = k.i, qc.partner_line = x.line;
      y.copied_right = Copied(k.c, k.j, y.rcvd, k.a, k.i, x.sent);
      qa.verdict = Verdict::kBustedCall;
      qc.logged_as_other = true;
    }
  }

  // Verdicts of the QSOs that take part, then every line's points and the
  // log's totals. Each log by its own thread: a line's verdict depends on its
  // own entry only, never on the partner's verdict.
  void GiveVerdicts() {
    ForEachLog(n_, threads_, [&](int a) {
      LogJudgement& lj = result_.logs[a];
      // Summed here and stored once: the logs' totals sit side by side, and
      // the other thread's log may share their cache line.
      long long points = 0, penalty = 0;
      int confirmed = 0;
      for (size_t i = 0; i < lj.qsos.size(); ++i) {
        QsoJudgement& q = lj.qsos[i];
        const Work& x = work_[a][i];
        if (x.takes_part) q.verdict = VerdictOf(x, q);
        // A QSO denied for the partner's error scores nothing; the penalty
        // is for one's own errors.
        q.points = q.both_ways_denied ? 0 : PointsOf(x, q.verdict);
        if (q.points > 0)
          points += q.points;
        else
          penalty += q.points;
        if (q.verdict == Verdict::kOk && q.partner_log >= 0) ++confirmed;
      }
      lj.points = points, lj.penalty = penalty, lj.confirmed = confirmed;
    });
  }

  // The verdict of a QSO that takes part, from its pairing; also notes in
  // `q` a credit denied for the partner's error, and for a call without a
  // log, in how many other logs it appears.
  Verdict VerdictOf(const Work& x, QsoJudgement& q) const {
    if (q.verdict == Verdict::kBustedCall) return q.verdict;
    if (q.partner_log >= 0) {
      if (!x.copied_right) return Verdict::kBustedExchange;
      if (options_.both_ways) {
        // The partner busted the call exactly when its line names another.
        const bool partner_right = !q.logged_as_other && x.partner_copied_right;
        if (!partner_right) {
          q.both_ways_denied = true;
          return q.logged_as_other ? Verdict::kBustedCall : Verdict::kBustedExchange;
        }
      }
      return Verdict::kOk;
    }
    if (call_log_[x.call_id] >= 0) return Verdict::kNil;
    q.other_logs = call_count_[x.call_id] - 1;
    if (x.rcvd == kPwExchange && options_.stations)
      return OnList(ids_.texts()[x.call_id]) ? Verdict::kOk : Verdict::kBustedExchange;
    return q.other_logs >= options_.min_logs ? Verdict::kOk : Verdict::kUnique;
  }

  // What a QSO counts with its verdict: the rule book's points when it is
  // ok, the penalty's share of them when busted or not in the log.
  int PointsOf(const Work& x, Verdict verdict) const {
    switch (verdict) {
      case Verdict::kOk:
        return x.points;
      case Verdict::kBustedCall:
      case Verdict::kBustedExchange:
      case Verdict::kNil:
        return -options_.penalty * x.points;
      default:
        return 0;
    }
  }

  const std::vector<JudgeLog>& logs_;
  const JudgeOptions& options_;
  const int n_;
  const int threads_;
  Judgement result_;
  std::vector<std::vector<Work>> work_;  // by log, by QSO line
  // Call numbers: each worker's own, then contest-wide.
  std::vector<WorkerCalls> worker_calls_;
  std::vector<int> log_worker_;                   // by log: the worker that read it
  std::vector<std::vector<int32_t>> contest_id_;  // by worker, by its call id
  std::vector<std::vector<std::pair<int64_t, int64_t>>> log_days_;  // (UTC day, lines)
  CallNumbers ids_;
  std::vector<int32_t> call_log_;    // by call id: the log of that call, or -1
  std::vector<int32_t> call_count_;  // by call id: logs holding it validly
  std::vector<int32_t> log_call_;    // by log: its call's id
  std::vector<KeyTable> tables_;     // by log
  std::vector<std::vector<std::pair<int32_t, int32_t>>> links_;  // (partner, minutes)
  std::vector<int> offset_;        // by log: its clock's offset
  std::vector<bool> log_on_list_;  // by log: its call is on the station list
};

}  // namespace

bool IsCloseCall(std::string_view a, std::string_view b) {
  // Only a letter or a digit is miscopied: "R2BB/" is no busted "R2BB".
  auto alnum = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  if (a == b) return false;
  if (a.size() == b.size()) {
    size_t first = 0;
    while (a[first] == b[first]) ++first;
    size_t last = a.size() - 1;
    while (a[last] == b[last]) --last;
    if (!alnum(a[first]) || !alnum(b[first]) || !alnum(a[last]) || !alnum(b[last]))
      return false;
    if (first == last) return true;  // one changed
    return last == first + 1 && a[first] == b[last] && a[last] == b[first];  // swapped
  }
  if (a.size() + 1 == b.size()) std::swap(a, b);
  if (b.size() + 1 != a.size()) return false;
  size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  return alnum(a[i]) && a.substr(i + 1) == b.substr(i);  // one removed from a
}

Judgement Judge(const std::vector<JudgeLog>& logs, const JudgeOptions& options) {
  return CrossCheck(logs, options).Run();
}

}  // namespace velkaro::robot
