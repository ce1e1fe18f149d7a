// The simulation runs in three steps: the true QSOs of the day (who worked
// whom, when, in which mode), the faults drawn for each of them, then the
// lines each station with a log writes, with the verdict each line is owed.
// Random numbers come from a 64-bit generator of our own, used through plain
// modulo arithmetic, so every system draws the same contest from a seed.

#include "tests/sim/contest_sim.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace velkaro::sim {
namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

 private:
  uint64_t state_;
};

constexpr const char* kPrefixes[] = {"UA", "RA", "RN", "RK", "RX", "RZ", "RU", "RW", "RV",
                                     "UR", "UT", "UX", "US", "UY", "EW", "EU", "ES", "LY",
                                     "YL", "ER", "EX", "UN", "4L", "R",  "UB", "UD", "UI"};
constexpr const char* kModeCodes[] = {"CW", "PH", "RY"};
// Relative QSO rates per UTC hour of the contest day.
constexpr int kHourRate[24] = {2, 2, 2, 3, 5, 9, 10, 10, 9, 8, 7, 7,
                               7, 7, 8, 9, 10, 10, 9, 8, 6, 4, 3, 2};
// "ДЕНЬ ВЕЛКАРО" in Windows-1251.
constexpr char kContestName[] = "\xC4\xC5\xCD\xDC \xC2\xC5\xCB\xCA\xC0\xD0\xCE";

enum class Fault { kNone, kBustedCall, kBustedExchange, kMissing, kBroken, kPwUnlisted };

struct Station {
  std::string call;
  bool logs = true;
  bool special = false;
  bool rare = false;  // no log, worked by one or two stations only
  int offset = 0;     // minutes the log's clock is ahead
  std::string category_operator = "SINGLE-OP";
  std::string category_mode = "MIXED";
  int serial = 0;
};

struct TrueQso {
  int a = 0, b = 0;  // a's side may carry the fault
  int mode = 0;
  int minute = 0;    // true time, minutes from the contest day's 0000
  bool outside = false;
  bool dupe = false;  // repeats an earlier QSO of the pair in this mode
  Fault fault = Fault::kNone;
  std::string busted;  // for kBustedCall: the call a logged
  int busted_station = -1;  // that call's station, when it is one
  int broken_kind = 0;
  std::string sent_a, sent_b;  // exchanges
  int jitter_a = 0, jitter_b = 0;
};

struct Line {
  int minute = 0;  // as logged, from the contest day's 0000
  int order = 0;   // tie break: true time order
  std::string text;
  std::string verdict;   // empty: decided by the count of logs
  std::string call;      // the worked call as logged
  bool broken = false;
};

bool IsCallText(const std::string& call) {
  if (call.size() < 3 || call.size() > 13) return false;
  bool letter = false, digit = false;
  for (char c : call) {
    if (c >= 'A' && c <= 'Z') letter = true;
    else if (c >= '0' && c <= '9') digit = true;
    else if (c != '/') return false;
  }
  return letter && digit;
}

bool Close(const std::string& a, const std::string& b) {
  if (a == b) return false;
  if (a.size() == b.size()) {
    std::vector<size_t> diff;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) diff.push_back(i);
    if (diff.size() == 1) return true;
    return diff.size() == 2 && diff[1] == diff[0] + 1 && a[diff[0]] == b[diff[1]] &&
           a[diff[1]] == b[diff[0]];
  }
  const std::string& longer = a.size() > b.size() ? a : b;
  const std::string& shorter = a.size() > b.size() ? b : a;
  if (longer.size() != shorter.size() + 1) return false;
  for (size_t i = 0; i < longer.size(); ++i)
    if (longer.substr(0, i) + longer.substr(i + 1) == shorter) return true;
  return false;
}

// One edit of `call`.
std::string Alter(const std::string& call, Random& random) {
  static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string kDigits = "0123456789";
  std::string out = call;
  const size_t at = static_cast<size_t>(random.Below(static_cast<int>(call.size())));
  const bool digit = call[at] >= '0' && call[at] <= '9';
  const std::string& pool = digit ? kDigits : kLetters;
  switch (random.Below(4)) {
    case 0: out[at] = pool[static_cast<size_t>(random.Below(static_cast<int>(pool.size())))]; break;
    case 1: out.erase(at, 1); break;
    case 2: out.insert(out.begin() + static_cast<long>(at), kLetters[static_cast<size_t>(random.Below(26))]); break;
    default:
      if (at + 1 < out.size()) std::swap(out[at], out[at + 1]);
  }
  return out;
}

std::string Serial(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

// A number miscopied: one digit changed, never "599" and never the same.
std::string Miscopy(const std::string& sent, Random& random) {
  for (;;) {
    std::string out = sent;
    const size_t at = static_cast<size_t>(random.Below(static_cast<int>(out.size())));
    out[at] = static_cast<char>('0' + random.Below(10));
    if (out != sent && out != "599") return out;
  }
}

// The date text of a day relative to the contest day (-1, 0, 1).
struct Days {
  std::string before = "2025-05-24", day = "2025-05-25", after = "2025-05-26";
  const std::string& Of(int minute, int* in_day) const {
    if (minute < 0) {
      *in_day = minute + 1440;
      return before;
    }
    if (minute >= 1440) {
      *in_day = minute - 1440;
      return after;
    }
    *in_day = minute;
    return day;
  }
};

std::string QsoLine(int freq, int mode, const std::string& date, int in_day,
                    const std::string& own, const std::string& rst_sent,
                    const std::string& nr_sent, const std::string& call,
                    const std::string& rst_rcvd, const std::string& nr_rcvd) {
  char text[256];
  std::snprintf(text, sizeof text, "QSO: %5d %-2s %s %02d%02d %-13s %-3s %-6s %-13s %-3s %s",
                freq, kModeCodes[mode], date.c_str(), in_day / 60, in_day % 60, own.c_str(),
                rst_sent.c_str(), nr_sent.c_str(), call.c_str(), rst_rcvd.c_str(),
                nr_rcvd.c_str());
  return text;
}

}  // namespace

SimContest Simulate(const SimOptions& options) {
  Random random(options.seed);
  SimContest contest;
  const Days days;
  contest.date = days.day;

  // Stations.
  std::vector<Station> stations;
  std::unordered_set<std::string> calls;
  while (static_cast<int>(stations.size()) < options.stations) {
    Station s;
    s.call = kPrefixes[random.Below(static_cast<int>(std::size(kPrefixes)))];
    s.call += static_cast<char>('0' + random.Below(10));
    const int letters = random.Chance(0.3) ? 2 : 3;
    for (int i = 0; i < letters; ++i) s.call += static_cast<char>('A' + random.Below(26));
    if (!calls.insert(s.call).second) continue;
    s.logs = !random.Chance(options.no_log_share);
    s.special = random.Chance(options.special_share);
    s.rare = !s.logs && random.Chance(0.5);
    if (s.logs && random.Chance(options.clock_share)) {
      do s.offset = random.Between(-options.max_clock_offset, options.max_clock_offset);
      while (std::abs(s.offset) < 3);
    }
    const int op = random.Below(10);
    s.category_operator = op < 7 ? "SINGLE-OP" : op < 9 ? "MULTI-OP" : "CHECKLOG";
    const int mode = random.Below(10);
    s.category_mode = mode < 7 ? "MIXED" : mode < 8 ? "CW" : mode < 9 ? "SSB" : "RTTY";
    stations.push_back(s);
  }
  const int n = static_cast<int>(stations.size());
  std::vector<int> loggers, common;
  for (int i = 0; i < n; ++i) {
    if (stations[i].logs) loggers.push_back(i);
    if (!stations[i].rare) common.push_back(i);
  }

  // True QSOs: each pair works at most once per mode (dupes come later).
  std::vector<TrueQso> qsos;
  std::unordered_set<uint64_t> worked;
  auto pair_key = [n](int a, int b, int mode) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) * static_cast<uint64_t>(n) + static_cast<uint64_t>(b)) * 4 +
           static_cast<uint64_t>(mode);
  };
  int hour_total = 0;
  for (int r : kHourRate) hour_total += r;
  auto draw_minute = [&]() {
    int pick = random.Below(hour_total), hour = 0;
    while (pick >= kHourRate[hour]) pick -= kHourRate[hour++];
    return std::clamp(hour * 60 + random.Below(60), 3, 1436);
  };
  auto draw_mode = [&]() {
    const int m = random.Below(100);
    return m < 45 ? 0 : m < 85 ? 1 : 2;
  };
  std::vector<int> count(n, 0);
  auto add = [&](int a, int b, int mode, int minute) {
    TrueQso q;
    q.a = a, q.b = b, q.mode = mode, q.minute = minute;
    qsos.push_back(q);
    ++count[a], ++count[b];
  };
  for (int a : loggers) {
    int tries = 0;
    while (count[a] < options.qsos_per_log && tries < options.qsos_per_log * 20) {
      ++tries;
      const int b = common[static_cast<size_t>(random.Below(static_cast<int>(common.size())))];
      const int mode = draw_mode();
      if (b == a || !worked.insert(pair_key(a, b, mode)).second) continue;
      int minute = draw_minute();
      bool outside = false;
      if (random.Chance(options.outside)) {
        minute = random.Chance(0.5) ? random.Between(-60, -8) : random.Between(1448, 1500);
        outside = true;
      }
      // The side that may carry a fault is drawn at random.
      if (random.Chance(0.5)) add(a, b, mode, minute);
      else add(b, a, mode, minute);
      qsos.back().outside = outside;
    }
  }
  for (int r = 0; r < n; ++r) {
    if (!stations[r].rare || loggers.empty()) continue;
    const int times = random.Between(1, 2);
    for (int k = 0; k < times; ++k) {
      const int a = loggers[static_cast<size_t>(random.Below(static_cast<int>(loggers.size())))];
      const int mode = draw_mode();
      if (!worked.insert(pair_key(a, r, mode)).second) continue;
      add(a, r, mode, draw_minute());
    }
  }

  // Close calls among the logs, for busted calls that name another log:
  // two calls one edit apart share a text with at most one character deleted.
  std::unordered_map<std::string, std::vector<int>> by_deletion;
  for (int j : loggers) {
    const std::string& call = stations[j].call;
    by_deletion[call].push_back(j);
    for (size_t k = 0; k < call.size(); ++k) by_deletion[call.substr(0, k) + call.substr(k + 1)].push_back(j);
  }
  auto close_logs = [&](const std::string& call) {
    std::vector<int> found;
    auto look = [&](const std::string& key) {
      auto it = by_deletion.find(key);
      if (it == by_deletion.end()) return;
      for (int j : it->second)
        if (Close(call, stations[j].call) &&
            std::find(found.begin(), found.end(), j) == found.end())
          found.push_back(j);
    };
    look(call);
    for (size_t k = 0; k < call.size(); ++k) look(call.substr(0, k) + call.substr(k + 1));
    return found;
  };

  // Faults.
  std::unordered_set<std::string> busted_used;
  const size_t first_count = qsos.size();
  for (size_t k = 0; k < first_count; ++k) {
    TrueQso& q = qsos[k];
    // Two logs of one QSO differ by a minute or two (who logged it when).
    q.jitter_a = random.Chance(0.25) ? 1 : random.Chance(0.1) ? 2 : 0;
    q.jitter_b = random.Chance(0.25) ? 1 : random.Chance(0.1) ? 2 : 0;
    if (q.outside) continue;
    const Station& a = stations[q.a];
    const Station& b = stations[q.b];
    if (!a.logs) {
      // Only a's line can carry a fault; swap the sides when b logs.
      if (!b.logs) continue;
      std::swap(q.a, q.b);
      std::swap(q.jitter_a, q.jitter_b);
    }
    const Station& la = stations[q.a];
    const Station& lb = stations[q.b];
    const double roll = static_cast<double>(random.Next() >> 11) * 0x1.0p-53;
    double edge = options.busted_call;
    // A "PW" from a special station without a log is judged by the list, so
    // busting such a call would read as a busted exchange.
    if (roll < edge && !(lb.special && !lb.logs)) {
      // A close call: another log (when one is free in this mode) or a call
      // nobody has.
      std::vector<int> free;
      for (int c : close_logs(lb.call))
        if (c != q.a && worked.count(pair_key(q.a, c, q.mode)) == 0) free.push_back(c);
      if (!free.empty() && random.Chance(0.3)) {
        const int c = free[static_cast<size_t>(random.Below(static_cast<int>(free.size())))];
        worked.insert(pair_key(q.a, c, q.mode));
        q.fault = Fault::kBustedCall;
        q.busted = stations[c].call;
        q.busted_station = c;
      } else {
        for (int attempt = 0; attempt < 20; ++attempt) {
          const std::string wrong = Alter(lb.call, random);
          if (!IsCallText(wrong) || calls.count(wrong) || busted_used.count(wrong)) continue;
          // A log close to the wrong call (other than b's) could claim it.
          bool near_log = false;
          for (int c : close_logs(wrong)) near_log |= c != q.b;
          if (near_log) continue;
          busted_used.insert(wrong);
          q.fault = Fault::kBustedCall;
          q.busted = wrong;
          break;
        }
      }
      continue;
    }
    if (!lb.logs) continue;  // the rest need the partner's log to show
    if (roll < (edge += options.busted_exchange)) q.fault = Fault::kBustedExchange;
    else if (roll < (edge += options.missing)) q.fault = Fault::kMissing;
    else if (roll < (edge += options.broken)) {
      q.fault = Fault::kBroken;
      q.broken_kind = random.Below(7);
    } else if (roll < (edge += options.pw_unlisted) && !lb.special) {
      q.fault = Fault::kPwUnlisted;
    } else if (roll < (edge += options.dupe) && la.logs) {
      // Worked again later in the same mode: a dupe on both sides.
      TrueQso again;
      again.a = q.a, again.b = q.b, again.mode = q.mode;
      again.minute = std::min(q.minute + random.Between(10, 200), 1436);
      if (again.minute <= q.minute + 5) continue;
      again.dupe = true;
      qsos.push_back(again);
    }
  }

  // Numbers sent, in true time order.
  std::vector<size_t> order(qsos.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t l, size_t r) { return qsos[l].minute < qsos[r].minute; });
  for (size_t k : order) {
    TrueQso& q = qsos[k];
    for (int side = 0; side < 2; ++side) {
      Station& s = stations[side == 0 ? q.a : q.b];
      std::string& sent = side == 0 ? q.sent_a : q.sent_b;
      if (s.special) {
        sent = "PW";
        continue;
      }
      if (++s.serial == 599) ++s.serial;
      sent = Serial(s.serial);
    }
  }

  // Lines.
  std::vector<std::vector<Line>> lines(n);
  static const char* const kRstCw[] = {"599", "599", "579", "589"};
  static const char* const kRstPh[] = {"59", "59", "57", "58"};
  auto emit = [&](const TrueQso& q, bool side_a, size_t k) {
    const int me = side_a ? q.a : q.b;
    const int other = side_a ? q.b : q.a;
    Station& s = stations[me];
    if (!s.logs) return;
    if (!side_a && q.fault == Fault::kMissing) return;
    Line line;
    line.order = static_cast<int>(k);
    line.minute = q.minute + (side_a ? q.jitter_a : q.jitter_b) + s.offset;
    std::string call = stations[other].call;
    std::string rcvd = side_a ? q.sent_b : q.sent_a;
    const std::string sent = side_a ? q.sent_a : q.sent_b;
    std::string rst_rcvd = q.mode == 1 ? kRstPh[random.Below(4)] : kRstCw[random.Below(4)];
    std::string rst_sent = q.mode == 1 ? kRstPh[random.Below(4)] : kRstCw[random.Below(4)];
    int freq = q.mode == 0 ? random.Between(7000, 7039)
               : q.mode == 2 ? random.Between(7040, 7049)
                             : random.Between(7060, 7199);
    std::string date_override, time_override;
    bool drop_field = false;
    const Station& partner = stations[other];
    if (q.outside) line.verdict = "outside-period";
    else if (q.dupe) line.verdict = "dupe";
    else if (side_a && q.fault == Fault::kBustedCall) {
      call = q.busted;
      if (partner.logs) line.verdict = "busted-call";
      else if (q.busted_station >= 0) line.verdict = "nil";
      // else: a call nobody else logs, decided by the count (unique)
    } else if (side_a && q.fault == Fault::kBustedExchange) {
      rcvd = rcvd == "PW" ? Serial(random.Between(100, 300)) : Miscopy(rcvd, random);
      line.verdict = "busted-exchange";
    } else if (side_a && q.fault == Fault::kPwUnlisted) {
      rcvd = "PW";
      line.verdict = "busted-exchange";
    } else if (side_a && q.fault == Fault::kBroken) {
      line.broken = true;
      line.verdict = "invalid";
      switch (q.broken_kind) {
        case 0: freq = 14025; break;
        case 1: rst_rcvd = "599"; break;  // placeholder: mode below
        case 2: time_override = "2460"; break;
        case 3: date_override = "2025-02-30"; break;
        case 4: rcvd = "599"; break;
        case 5: drop_field = true; break;
        default: call = "R3-X!"; break;
      }
    } else if (!side_a && q.fault == Fault::kBroken) {
      line.verdict = "nil";
    } else if (side_a && q.fault == Fault::kMissing) {
      line.verdict = "nil";
    } else if (partner.logs) {
      line.verdict = "ok";
    } else if (partner.special && options.stations_listed && rcvd == "PW") {
      line.verdict = "ok";
    }
    line.call = call;
    int in_day = 0;
    std::string date = days.Of(line.minute, &in_day);
    if (!date_override.empty()) date = date_override;
    line.text = QsoLine(freq, q.mode, date, in_day, s.call, rst_sent, sent, call, rst_rcvd, rcvd);
    if (q.fault == Fault::kBroken && side_a) {
      if (time_override.size()) {
        const size_t at = line.text.find(date) + date.size() + 1;
        line.text.replace(at, 4, time_override);
      }
      if (q.broken_kind == 1) {
        const size_t at = line.text.find(' ', 6) + 1;
        line.text.replace(at, 2, "FT");
      }
      if (drop_field) line.text.resize(line.text.rfind(' '));
    }
    lines[me].push_back(std::move(line));
  };
  for (size_t k = 0; k < qsos.size(); ++k) {
    emit(qsos[k], true, k);
    emit(qsos[k], false, k);
  }

  // Calls without a log: credited when at least min_logs other logs hold
  // them on a line a robot accepts.
  std::unordered_map<std::string, std::set<int>> holders;
  for (int i = 0; i < n; ++i)
    for (const Line& line : lines[i])
      if (!line.broken) holders[line.call].insert(i);
  for (int i = 0; i < n; ++i)
    for (Line& line : lines[i])
      if (line.verdict.empty()) {
        const int others = static_cast<int>(holders[line.call].size()) - 1;
        line.verdict = others >= options.min_logs ? "ok" : "unique";
      }

  // Files.
  for (int i : loggers) {
    Station& s = stations[i];
    auto& log_lines = lines[i];
    std::stable_sort(log_lines.begin(), log_lines.end(), [](const Line& l, const Line& r) {
      return std::tie(l.minute, l.order) < std::tie(r.minute, r.order);
    });
    SimLog log;
    log.call = s.call;
    log.file_name = s.call + ".cbr";
    std::replace(log.file_name.begin(), log.file_name.end(), '/', '_');
    std::vector<std::string> header = {
        "START-OF-LOG: 3.0",
        std::string("CONTEST: ") + kContestName,
        "CALLSIGN: " + s.call,
        "CATEGORY-OPERATOR: " + s.category_operator,
        "CATEGORY-MODE: " + s.category_mode,
        "CLAIMED-SCORE: " + std::to_string(log_lines.size()),
        "CREATED-BY: contest simulator",
        "NAME: Operator of " + s.call,
    };
    std::string& text = log.text;
    text.reserve((header.size() + log_lines.size() + 1) * 90);
    for (const std::string& h : header) text += h + "\r\n";
    int number = static_cast<int>(header.size());
    for (const Line& line : log_lines) {
      text += line.text;
      text += "\r\n";
      ++number;
      if (options.truth) contest.truth.push_back({s.call, number, line.verdict});
    }
    text += "END-OF-LOG:\r\n";
    contest.logs.push_back(std::move(log));
  }
  int listed = 0;
  for (const Station& s : stations)
    if (s.special) contest.stations_file += std::to_string(++listed) + " " + s.call + " special\r\n";
  return contest;
}

bool WriteContest(const SimContest& contest, const std::string& dir,
                  const std::string& stations_path, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto write = [&](const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      *error = "cannot write " + path;
      return false;
    }
    return true;
  };
  for (const SimLog& log : contest.logs)
    if (!write(dir + "/" + log.file_name, log.text)) return false;
  if (!stations_path.empty() && !write(stations_path, contest.stations_file)) return false;
  return true;
}

}  // namespace velkaro::sim
