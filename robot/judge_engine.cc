// The cross-check runs in passes over all logs: call numbering, the period,
// the clock offsets, duplicates, exact pairing, pairing across busted calls,
// then verdicts and points. Each log keeps a sorted index of its QSOs by
// (worked call, mode); since only the first QSO of a call and mode takes part
// in matching, each index key names at most one QSO. A QSO's partner line is
// looked up once, by hash, and serves both the clock and the pairing.

#include "robot/judge_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "robot/log_check.h"
#include "rules/contest_rules.h"

namespace velkaro::robot {
namespace {

constexpr int kClockWindow = 30;    // minutes: pairs used to find an offset
constexpr int kClockMinPairs = 5;   // pairs needed to correct a clock
constexpr int kClockMinOffset = 2;  // minutes: smaller offsets are left alone
constexpr int kModes = 3;

// The Cabrillo mode code's index (CW, PH, RY), or kModes for another text.
int ModeIndex(std::string_view mode) {
  auto upper = [](std::string_view t, std::string_view code) {
    if (t.size() != code.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
      char c = t[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != code[i]) return false;
    }
    return true;
  };
  if (upper(mode, "CW")) return 0;
  if (upper(mode, "PH")) return 1;
  if (upper(mode, "RY")) return 2;
  return kModes;
}

// The host's name of a mode index, as the rule book compares modes.
std::string_view HostMode(int mode) {
  switch (mode) {
    case 0: return rules::kModeCw;
    case 1: return rules::kModeSsb;
    case 2: return rules::kModeRtty;
    default: return {};
  }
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

// Per-QSO working data of the passes.
struct Work {
  int32_t sent = kOddExchange;  // ExchangeCode of the numbers
  int32_t rcvd = kOddExchange;
  int32_t call_id = -1;
  int8_t mode = kModes;
  bool has_time = false;
  bool takes_part = false;  // valid, inside the period, first of its call and mode
  bool paired = false;
  bool copied_right = false;  // paired, and the partner's sent number copied
  int32_t line = 0;  // the line number, kept here for the partner's sake
  // For the first valid QSO of its call and mode: the partner log's first
  // valid QSO with this log's call in the same mode, or -1.
  int32_t first_partner = -1;
  bool first_of_key = false;  // first_partner was looked up
  int64_t raw = 0;  // minutes as logged
};

// Two exchanges are the same: by their codes, or by their texts when either
// is odd (lines the check accepts never have odd exchanges).
template <typename TextA, typename TextB>
bool Same(int32_t code_a, int32_t code_b, const TextA& text_a, const TextB& text_b) {
  if (code_a != kOddExchange && code_b != kOddExchange) return code_a == code_b;
  return text_a() == text_b();
}

// A log's index entry: key (call id * 4 + mode), QSO index.
using IndexEntry = std::pair<int64_t, int32_t>;

int64_t KeyOf(int32_t call_id, int mode) { return static_cast<int64_t>(call_id) * 4 + mode; }

// The QSO of `index` with `key`, or -1.
int32_t Find(const std::vector<IndexEntry>& index, int64_t key) {
  auto it = std::lower_bound(index.begin(), index.end(), IndexEntry{key, INT32_MIN});
  return it != index.end() && it->first == key ? it->second : -1;
}

// A log's first valid QSO of each (call, mode) key by hash, so that a
// partner is found with one or two cache misses where a binary search over a
// log's index touches several lines.
class FirstTable {
 public:
  void Build(const std::vector<IndexEntry>& firsts) {
    size_t size = 16;
    while (size < firsts.size() * 2) size *= 2;
    mask_ = static_cast<uint32_t>(size - 1);
    slots_.assign(size, Slot{});
    for (const auto& [key, i] : firsts) {
      uint32_t at = Hash(key);
      while (slots_[at].key != 0) at = (at + 1) & mask_;
      slots_[at] = Slot{static_cast<uint32_t>(key) + 1, i};
    }
  }
  // The QSO of `key`, or -1.
  int32_t Find(int64_t key) const {
    if (slots_.empty()) return -1;
    const uint32_t stored = static_cast<uint32_t>(key) + 1;
    for (uint32_t at = Hash(key);; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.key == stored) return slot.qso;
      if (slot.key == 0) return -1;
    }
  }

 private:
  struct Slot {
    uint32_t key = 0;  // key + 1; 0: empty (fewer than 2^30 calls: keys fit)
    int32_t qso = -1;
  };
  uint32_t Hash(int64_t key) const {
    return static_cast<uint32_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  uint32_t mask_ = 0;
  std::vector<Slot> slots_;
};

// Call texts numbered in order of first sight. Open addressing over a hash
// of the call's bytes (a call mostly fits in one eight-byte word), since
// every valid QSO line's call passes through here once.
class CallNumbers {
 public:
  // The number of `call`, and whether it is new.
  std::pair<int32_t, bool> Intern(std::string_view call) {
    if ((texts_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t h = Hash(call);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.id < 0) {
        slot = Slot{h, static_cast<int32_t>(texts_.size())};
        texts_.push_back(call);
        return {slot.id, true};
      }
      if (slot.hash == h && texts_[static_cast<size_t>(slot.id)] == call) return {slot.id, false};
    }
  }
  const std::vector<std::string_view>& texts() const { return texts_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    int32_t id = -1;
  };
  static uint64_t Hash(std::string_view text) {
    uint64_t h = text.size() * 0x9E3779B97F4A7C15ull;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + at, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text.data() + at, text.size() - at);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.id < 0) continue;
      size_t at = slot.hash & mask_;
      while (slots_[at].id >= 0) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  std::vector<std::string_view> texts_;
};

// Runs body(a) for every a in [0, n) on `threads` threads (at least one).
template <typename Body>
void ForEachLog(int n, int threads, const Body& body) {
  std::atomic<int> next{0};
  auto run = [&] {
    for (int a = next++; a < n; a = next++) body(a);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < std::min(threads, n); ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

// Median of the samples (the lower one of the middle two).
int Median(std::vector<int>& samples) {
  const size_t mid = (samples.size() - 1) / 2;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(mid), samples.end());
  return samples[mid];
}

}  // namespace

bool IsCloseCall(std::string_view a, std::string_view b) {
  if (a == b) return false;
  if (a.size() == b.size()) {
    size_t first = 0;
    while (a[first] == b[first]) ++first;
    size_t last = a.size() - 1;
    while (a[last] == b[last]) --last;
    if (first == last) return true;  // one changed
    return last == first + 1 && a[first] == b[last] && a[last] == b[first];  // swapped
  }
  if (a.size() + 1 == b.size()) std::swap(a, b);
  if (b.size() + 1 != a.size()) return false;
  size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  return a.substr(i + 1) == b.substr(i);  // one removed from a
}

Judgement Judge(const std::vector<JudgeLog>& logs, const JudgeOptions& options) {
  const int n = static_cast<int>(logs.size());
  Judgement result;
  result.logs.resize(logs.size());
  std::vector<std::vector<Work>> work(logs.size());

  // Calls: one number per distinct text; which log each call sent, and in how
  // many logs each appears on a valid line.
  CallNumbers ids;
  std::vector<int32_t> call_log;    // by call id: the log of that call, or -1
  std::vector<int32_t> call_count;  // by call id: logs holding it validly
  std::vector<int32_t> call_last;   // by call id: the last log that counted it
  auto intern = [&](std::string_view call) {
    const auto [id, added] = ids.Intern(call);
    if (added) {
      call_log.push_back(-1);
      call_count.push_back(0);
      call_last.push_back(-1);
    }
    return id;
  };
  std::vector<int32_t> log_call(logs.size());
  for (int a = 0; a < n; ++a) {
    log_call[a] = intern(logs[a].call);
    call_log[log_call[a]] = a;
  }
  const int threads = std::max(1, options.threads);
  for (int a = 0; a < n; ++a) {
    work[a].resize(logs[a].qsos.size());
    result.logs[a].qsos.resize(logs[a].qsos.size());
  }
  // Valid timed lines per UTC day, counted per log.
  std::vector<std::vector<std::pair<int64_t, int64_t>>> log_days(logs.size());
  auto parse = [&](int a) {
    const JudgeLog& log = logs[a];
    auto& w = work[a];
    auto& days = log_days[a];
    for (size_t i = 0; i < log.qsos.size(); ++i) {
      const JudgeQso& q = log.qsos[i];
      Work& x = w[i];
      x.line = q.line;
      if (q.invalid) continue;
      x.mode = static_cast<int8_t>(ModeIndex(log.Field(q, JudgeField::kMode)));
      x.sent = ExchangeCode(log.Field(q, JudgeField::kNrSent));
      x.rcvd = ExchangeCode(log.Field(q, JudgeField::kNrRcvd));
      const Minutes minute =
          MinutesOf(log.Field(q, JudgeField::kDate), log.Field(q, JudgeField::kTime));
      x.has_time = minute != kNoTime;
      x.raw = x.has_time ? minute : 0;
      if (!x.has_time) continue;
      const int64_t day = x.raw >= 0 ? x.raw / 1440 : (x.raw - 1439) / 1440;
      auto found = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.first == day; });
      if (found == days.end()) days.emplace_back(day, 1);
      else ++found->second;
    }
  };
  // Numbering the calls needs one thread; the other fields are read by the
  // rest meanwhile (each pass writes its own members of Work).
  auto number_calls = [&] {
    for (int a = 0; a < n; ++a) {
      const JudgeLog& log = logs[a];
      auto& w = work[a];
      for (size_t i = 0; i < log.qsos.size(); ++i) {
        const JudgeQso& q = log.qsos[i];
        if (q.invalid) continue;
        Work& x = w[i];
        x.call_id = intern(log.Field(q, JudgeField::kCall));
        if (call_last[x.call_id] != a) {
          call_last[x.call_id] = a;
          ++call_count[x.call_id];
        }
      }
    }
  };
  if (threads > 1) {
    std::thread numbering(number_calls);
    ForEachLog(n, threads - 1, parse);
    numbering.join();
  } else {
    ForEachLog(n, 1, parse);
    number_calls();
  }

  const std::vector<std::string_view>& call_text = ids.texts();

  // The period: by default the UTC day on which most valid lines fall.
  if (options.period) {
    result.period_start = options.period->first;
    result.period_end = options.period->second;
  } else {
    std::unordered_map<int64_t, int64_t> per_day;
    for (const auto& days : log_days)
      for (const auto& [day, count] : days) per_day[day] += count;
    int64_t best_day = 0, best = -1;
    for (const auto& [day, count] : per_day)
      if (count > best || (count == best && day < best_day)) best_day = day, best = count;
    result.period_start = best_day * 1440;
    result.period_end = best_day * 1440 + 1439;
  }

  // Clock offsets, from the first valid QSO of each call and mode that the
  // partner's log confirms exactly (calls, mode, both exchanges) within a wide
  // window. A second round measures against the partners' corrected clocks,
  // so one log's wrong clock does not leak into its partners' figures.
  // Every log's valid timed QSOs sorted by (key, line) once: the first of
  // each key is looked up by hash for the clock, and the same order, with the
  // lines outside the period left out, gives the duplicates and the index of
  // the QSOs that take part.
  std::vector<std::vector<IndexEntry>> sorted(logs.size());
  std::vector<FirstTable> firsts(logs.size());
  ForEachLog(n, threads, [&](int a) {
    auto& all = sorted[a];
    const auto& w = work[a];
    all.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
      const Work& x = w[i];
      if (x.call_id < 0 || x.mode == kModes || !x.has_time) continue;
      all.emplace_back(KeyOf(x.call_id, x.mode), static_cast<int32_t>(i));
    }
    std::sort(all.begin(), all.end());
    std::vector<IndexEntry> first;
    first.reserve(all.size());
    for (size_t k = 0; k < all.size(); ++k)
      if (k == 0 || all[k - 1].first != all[k].first) first.push_back(all[k]);
    firsts[a].Build(first);
  });
  // Each first QSO's partner, looked up once for the clock and the pairing.
  ForEachLog(n, threads, [&](int a) {
    auto& w = work[a];
    const auto& all = sorted[a];
    for (size_t k = 0; k < all.size(); ++k) {
      if (k > 0 && all[k - 1].first == all[k].first) continue;
      Work& x = w[all[k].second];
      x.first_of_key = true;
      const int b = call_log[x.call_id];
      if (b < 0 || b == a) continue;
      x.first_partner = firsts[b].Find(KeyOf(log_call[a], x.mode));
    }
  });
  std::vector<FirstTable>().swap(firsts);
  std::vector<std::vector<IndexEntry>> index(logs.size());
  std::vector<int> offset(logs.size(), 0);
  if (options.clock_fix) {
    // The exactly matching pairs, found once: (partner log, time difference).
    std::vector<std::vector<std::pair<int32_t, int32_t>>> links(logs.size());
    ForEachLog(n, threads, [&](int a) {
      const JudgeLog& la = logs[a];
      const auto& all = sorted[a];
      for (size_t k = 0; k < all.size(); ++k) {
        if (k > 0 && all[k - 1].first == all[k].first) continue;
        const int32_t i = all[k].second;
        const Work& x = work[a][i];
        const int32_t j = x.first_partner;
        if (j < 0) continue;
        const int b = call_log[x.call_id];
        const JudgeLog& lb = logs[b];
        const Work& y = work[b][j];
        const int64_t diff = x.raw - y.raw;
        if (std::llabs(diff) > 4 * kClockWindow) continue;
        if (!Same(x.rcvd, y.sent, [&] { return la.Field(i, JudgeField::kNrRcvd); },
                  [&] { return lb.Field(j, JudgeField::kNrSent); }) ||
            !Same(y.rcvd, x.sent, [&] { return lb.Field(j, JudgeField::kNrRcvd); },
                  [&] { return la.Field(i, JudgeField::kNrSent); }))
          continue;
        links[a].emplace_back(b, static_cast<int32_t>(diff));
      }
    });
    std::vector<int> pairs(logs.size(), 0);
    for (int round = 0; round < 2; ++round) {
      std::vector<int> next(logs.size(), 0);
      ForEachLog(n, threads, [&](int a) {
        std::vector<int> samples;
        for (const auto& [b, raw_diff] : links[a]) {
          const int diff = raw_diff + offset[b];
          if (std::abs(diff) <= kClockWindow) samples.push_back(diff);
        }
        pairs[a] = static_cast<int>(samples.size());
        if (static_cast<int>(samples.size()) >= kClockMinPairs) {
          const int median = Median(samples);
          if (std::abs(median) >= kClockMinOffset) next[a] = median;
        }
      });
      offset = next;
    }
    for (int a = 0; a < n; ++a) {
      result.logs[a].offset = offset[a];
      result.logs[a].offset_pairs = pairs[a];
    }
  }

  // Period on corrected times, then duplicates among the valid lines inside
  // it: a later QSO that the rule book calls the same contact as an earlier
  // one scores nothing.
  const std::string_view band = rules::kContestBand;
  ForEachLog(n, threads, [&](int a) {
    const JudgeLog& log = logs[a];
    auto& w = work[a];
    auto& judged = result.logs[a].qsos;
    for (size_t i = 0; i < w.size(); ++i) {
      Work& x = w[i];
      QsoJudgement& j = judged[i];
      if (log.qsos[i].invalid || !x.has_time || x.mode == kModes) {
        j.verdict = Verdict::kInvalid;
        continue;
      }
      j.minute = x.raw - offset[a];
      if (j.minute < result.period_start || j.minute > result.period_end)
        j.verdict = Verdict::kOutsidePeriod;
    }
    // The sorted valid lines without those outside the period.
    std::vector<IndexEntry> seen = std::move(sorted[a]);
    seen.erase(std::remove_if(seen.begin(), seen.end(),
                              [&](const IndexEntry& e) {
                                return judged[e.second].verdict == Verdict::kOutsidePeriod;
                              }),
               seen.end());
    for (size_t k = 0; k < seen.size(); ++k) {
      const int32_t i = seen[k].second;
      if (k > 0 && seen[k - 1].first == seen[k].first) {
        // The first of the run is the earliest line.
        size_t first = k - 1;
        while (first > 0 && seen[first - 1].first == seen[k].first) --first;
        const int32_t f = seen[first].second;
        if (rules::IsSameContact(log.Field(i, JudgeField::kCall), band, HostMode(w[i].mode),
                                 log.Field(f, JudgeField::kCall), band, HostMode(w[f].mode))) {
          judged[i].verdict = Verdict::kDupe;
          judged[i].dupe_of = f;
          continue;
        }
      }
      w[i].takes_part = true;
    }
    // The index: the first QSO of each key that takes part.
    auto& idx = index[a];
    for (const IndexEntry& e : seen) {
      if (!w[e.second].takes_part) continue;
      if (!idx.empty() && idx.back().first == e.first) continue;
      idx.push_back(e);
    }
    std::vector<IndexEntry>().swap(seen);
  });

  // Exact pairs: B's QSO with A in the same mode within the window.
  auto on_list = [&](std::string_view call) {
    return options.stations && options.stations->count(std::string(call)) > 0;
  };
  // What A copied from its partner: right unless the number differs, or a
  // "PW" comes from a station the list does not name.
  auto copied_right = [&](int a, int i, int b, int j) {
    const Work& x = work[a][i];
    const Work& y = work[b][j];
    if (!Same(x.rcvd, y.sent, [&] { return logs[a].Field(i, JudgeField::kNrRcvd); },
              [&] { return logs[b].Field(j, JudgeField::kNrSent); }))
      return false;
    if (x.rcvd == kPwExchange && options.stations && !on_list(logs[b].call)) return false;
    return true;
  };
  // Each side finds the other by the same test, so every log is paired by
  // its own thread and writes only its own entries.
  ForEachLog(n, threads, [&](int a) {
    for (const auto& [key, i] : index[a]) {
      Work& x = work[a][i];
      const int b = call_log[x.call_id];
      if (b < 0 || b == a) continue;
      // The partner found for the clock serves unless either side's first
      // line of the key fell outside the period.
      int32_t j = x.first_of_key ? x.first_partner : -2;
      if (j == -2 || (j >= 0 && !work[b][j].takes_part))
        j = Find(index[b], KeyOf(log_call[a], x.mode));
      if (j < 0) continue;
      const Work& y = work[b][j];
      QsoJudgement& qa = result.logs[a].qsos[i];
      if (std::llabs(qa.minute - (y.raw - offset[b])) > options.window) continue;
      x.paired = true;
      qa.partner_log = b, qa.partner_qso = j, qa.partner_line = y.line;
      // Judged now, while the partner's entry is at hand.
      x.copied_right = copied_right(a, static_cast<int>(i), b, j);
    }
  });

  // Busted calls: an unpaired QSO of A with X, and an unpaired QSO with A in
  // the same mode within the window in the log of a call close to X. Logs are
  // found through their calls with one character deleted (or none): two calls
  // one edit apart share such a text.
  std::unordered_map<std::string, std::vector<int32_t>> by_deletion;
  for (int a = 0; a < n; ++a) {
    const std::string& call = logs[a].call;
    by_deletion[call].push_back(a);
    for (size_t k = 0; k < call.size(); ++k) {
      std::string d = call;
      d.erase(k, 1);
      by_deletion[d].push_back(a);
    }
  }
  struct Candidate {
    int64_t gap;
    int32_t a, i, c, j;
  };
  std::vector<Candidate> candidates;
  // The logs close to each call, found once per call.
  std::vector<std::vector<int32_t>> near_logs(call_text.size());
  std::vector<bool> near_known(call_text.size(), false);
  auto near_of = [&](int32_t id) -> const std::vector<int32_t>& {
    std::vector<int32_t>& near = near_logs[id];
    if (near_known[id]) return near;
    near_known[id] = true;
    const std::string_view wrong = call_text[id];
    auto add = [&](const std::string& text) {
      auto it = by_deletion.find(text);
      if (it != by_deletion.end()) near.insert(near.end(), it->second.begin(), it->second.end());
    };
    add(std::string(wrong));
    for (size_t k = 0; k < wrong.size(); ++k) {
      std::string d(wrong);
      d.erase(k, 1);
      add(d);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    near.erase(std::remove_if(near.begin(), near.end(),
                              [&](int32_t c) { return !IsCloseCall(logs[c].call, wrong); }),
               near.end());
    return near;
  };
  for (int a = 0; a < n; ++a) {
    for (const auto& [key, i] : index[a]) {
      const Work& x = work[a][i];
      if (x.paired) continue;
      const std::vector<int32_t>& near = near_of(x.call_id);
      for (int32_t c : near) {
        if (c == a) continue;
        const int32_t j = Find(index[c], KeyOf(log_call[a], x.mode));
        if (j < 0 || work[c][j].paired) continue;
        const int64_t gap =
            std::llabs(result.logs[a].qsos[i].minute - result.logs[c].qsos[j].minute);
        if (gap > options.window) continue;
        candidates.push_back({gap, a, i, c, j});
      }
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) {
    return std::tie(l.gap, l.a, l.i, l.c, l.j) < std::tie(r.gap, r.a, r.i, r.c, r.j);
  });
  for (const Candidate& k : candidates) {
    Work& x = work[k.a][k.i];
    Work& y = work[k.c][k.j];
    if (x.paired || y.paired) continue;
    x.paired = y.paired = true;
    QsoJudgement& qa = result.logs[k.a].qsos[k.i];
    QsoJudgement& qc = result.logs[k.c].qsos[k.j];
    qa.partner_log = k.c, qa.partner_qso = k.j, qa.partner_line = y.line;
    qc.partner_log = k.a, qc.partner_qso = k.i, qc.partner_line = x.line;
    y.copied_right = copied_right(k.c, k.j, k.a, k.i);
    qa.verdict = Verdict::kBustedCall;
    qc.logged_as_other = true;
  }

  // Verdicts of the QSOs that take part.
  // Each log by its own thread: a line's verdict depends on the partner's
  // Work and texts only, never on the partner's verdict.
  ForEachLog(n, threads, [&](int a) {
    for (const auto& [key, i] : index[a]) {
      QsoJudgement& q = result.logs[a].qsos[i];
      const Work& x = work[a][i];
      if (q.verdict == Verdict::kBustedCall) continue;
      if (q.partner_log >= 0) {
        const int b = q.partner_log, j = q.partner_qso;
        const bool right = x.copied_right;
        q.verdict = right ? Verdict::kOk : Verdict::kBustedExchange;
        if (right && options.both_ways) {
          // The partner busted the call exactly when its line names another.
          const bool partner_right = !q.logged_as_other && copied_right(b, j, a, i);
          if (!partner_right) {
            q.verdict = q.logged_as_other ? Verdict::kBustedCall : Verdict::kBustedExchange;
            q.both_ways_denied = true;
          }
        }
        continue;
      }
      const int b = call_log[x.call_id];
      if (b >= 0) {
        q.verdict = Verdict::kNil;
        continue;
      }
      const std::string_view call = call_text[x.call_id];
      q.other_logs = call_count[x.call_id] - 1;
      if (x.rcvd == kPwExchange && options.stations) {
        q.verdict = on_list(call) ? Verdict::kOk : Verdict::kBustedExchange;
        continue;
      }
      q.verdict = q.other_logs >= options.min_logs ? Verdict::kOk : Verdict::kUnique;
    }
  });
  // Points and totals.
  ForEachLog(n, threads, [&](int a) {
    LogJudgement& lj = result.logs[a];
    for (size_t i = 0; i < lj.qsos.size(); ++i) {
      QsoJudgement& q = lj.qsos[i];
      const int points = rules::PointsFor(logs[a].Field(i, JudgeField::kNrRcvd));
      switch (q.verdict) {
        case Verdict::kOk:
          q.points = points;
          if (q.partner_log >= 0) ++lj.confirmed;
          break;
        case Verdict::kBustedCall:
        case Verdict::kBustedExchange:
        case Verdict::kNil:
          q.points = -options.penalty * points;
          break;
        default:
          q.points = 0;
      }
      if (q.points > 0) lj.points += q.points;
      else lj.penalty += q.points;
    }
  });
  return result;
}

}  // namespace velkaro::robot
