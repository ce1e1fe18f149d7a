#include "robot/log_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/civil_date.h"
#include "base/cp1251.h"
#include "base/text_rules.h"
#include "base/texts.h"
#include "cabrillo/cabrillo_writer.h"
#include "cabrillo/header_categories.h"
#include "log/special_stations.h"

namespace velkaro::robot {
namespace {

constexpr int kLowestKhz = 7000;
constexpr int kHighestKhz = 7300;

// The tags of Cabrillo 3.0 and 2.0 besides QSO:, X-QSO: and any X- tag.
constexpr std::string_view kKnownTags[] = {"START-OF-LOG",
                                           "END-OF-LOG",
                                           "CALLSIGN",
                                           "CONTEST",
                                           "CATEGORY",
                                           "CATEGORY-ASSISTED",
                                           "CATEGORY-BAND",
                                           "CATEGORY-MODE",
                                           "CATEGORY-OPERATOR",
                                           "CATEGORY-POWER",
                                           "CATEGORY-STATION",
                                           "CATEGORY-TIME",
                                           "CATEGORY-TRANSMITTER",
                                           "CATEGORY-OVERLAY",
                                           "CERTIFICATE",
                                           "CLAIMED-SCORE",
                                           "CLUB",
                                           "CREATED-BY",
                                           "E-MAIL",
                                           "GRID-LOCATOR",
                                           "LOCATION",
                                           "NAME",
                                           "ADDRESS",
                                           "ADDRESS-CITY",
                                           "ADDRESS-STATE-PROVINCE",
                                           "ADDRESS-POSTALCODE",
                                           "ADDRESS-COUNTRY",
                                           "OPERATORS",
                                           "OFFTIME",
                                           "SOAPBOX",
                                           "ARRL-SECTION",
                                           "IOTA-ISLAND-NAME",
                                           "DEBUG"};

bool IsKnownTag(std::string_view tag) {
  if (tag.substr(0, 2) == "X-") return true;
  return std::find(std::begin(kKnownTags), std::end(kKnownTags), tag) !=
         std::end(kKnownTags);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The value of a run of at most 9 digits; -1 for anything else.
int DigitsValue(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The same bytes; for the short texts of a QSO line, two overlapping words
// compared in place of a call to memcmp.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const size_t n = a.size();
  if (n >= 8 && n <= 16) {
    uint64_t a_head, b_head, a_tail, b_tail;
    std::memcpy(&a_head, a.data(), 8);
    std::memcpy(&b_head, b.data(), 8);
    std::memcpy(&a_tail, a.data() + n - 8, 8);
    std::memcpy(&b_tail, b.data() + n - 8, 8);
    return a_head == b_head && a_tail == b_tail;
  }
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  return a == b;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out += PrintableText(text);
  out += '"';
  return out;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  auto is_control = [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
  };
  if (std::none_of(text.begin(), text.end(), is_control)) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (!is_control(c)) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

namespace {

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsRealDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  const int year = DigitsValue(date.substr(0, 4));
  const int month = DigitsValue(date.substr(5, 2));
  const int day = DigitsValue(date.substr(8, 2));
  if (year < 0 || month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(year, month);
}

bool IsRealTime(std::string_view time) {
  if (time.size() != 4) return false;
  const int hours = DigitsValue(time.substr(0, 2));
  const int minutes = DigitsValue(time.substr(2, 2));
  return hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60;
}

std::string_view ModeName(rules::ContestMode mode) {
  switch (mode) {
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

// Collects findings and keeps the counts. Of more than `listed` findings it
// keeps the first `listed` by line (in the order found within a line), never
// more than twice that many at a time, and counts the rest as unlisted.
class Findings {
 public:
  Findings(LogCheck* check, bool warnings, size_t listed)
      : check_(check),
        warnings_(warnings),
        listed_(listed),
        trim_at_(listed > SIZE_MAX / 2 ? SIZE_MAX : 2 * listed) {}
  void Error(int line, std::string text) { Add(line, Severity::kError, std::move(text)); }
  // An error about the whole log, filed under `line`.
  void LogError(int line, std::string text) {
    Add(line, Severity::kError, std::move(text), true);
  }
  void Warning(int line, std::string text) {
    if (warnings_) Add(line, Severity::kWarning, std::move(text));
  }
  // False when only errors are wanted: callers then skip composing warnings.
  bool WantsWarnings() const { return warnings_; }
  // The findings by line, at most `listed` of them.
  void Finish() { Trim(); }

 private:
  void Add(int line, Severity severity, std::string text, bool about_log = false) {
    (severity == Severity::kError ? check_->errors : check_->warnings) += 1;
    if (check_->findings.size() >= trim_at_) Trim();
    check_->findings.push_back(Finding{line, severity, std::move(text), about_log});
  }
  void Trim() {
    std::vector<Finding>& findings = check_->findings;
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    if (findings.size() <= listed_) return;
    check_->unlisted += findings.size() - listed_;
    findings.erase(findings.begin() + static_cast<std::ptrdiff_t>(listed_),
                   findings.end());
  }
  LogCheck* check_;
  bool warnings_;
  size_t listed_;
  size_t trim_at_;
};

std::string JoinList(std::span<const std::string_view> values) {
  std::string out;
  for (std::string_view value : values) {
    if (!out.empty()) out += ", ";
    out += value;
  }
  return out;
}

void CheckHeader(const CabrilloLogView& log, Findings& found) {
  const int last = LastLineNumber(log);
  if (log.lines.empty() || log.lines.front().kind != LineKind::kTag ||
      log.lines.front().tag != "START-OF-LOG") {
    found.LogError(1, "the log does not begin with a START-OF-LOG: line");
  }
  const CabrilloLineView* last_text = nullptr;
  for (const CabrilloLineView& line : log.lines) {
    if (line.kind != LineKind::kBlank) last_text = &line;
  }
  if (last_text == nullptr || last_text->kind != LineKind::kTag ||
      last_text->tag != "END-OF-LOG") {
    found.LogError(std::max(last, 1),
                   "the log does not end with an END-OF-LOG: line (cut short?)");
  }

  const CabrilloLineView* callsign = FindTag(log, "CALLSIGN");
  if (callsign == nullptr) {
    found.LogError(1, "no CALLSIGN: line");
  } else if (callsign->value.empty()) {
    found.Error(callsign->number, "CALLSIGN: is empty");
  }

  const std::string contest_name = Cp1251ToUtf8(texts::kContestName);
  const CabrilloLineView* contest = FindTag(log, "CONTEST");
  if (contest == nullptr) {
    found.Warning(1, "no CONTEST: line (\"" + contest_name + "\" expected)");
  } else if (contest->value != contest_name) {
    found.Warning(contest->number, "CONTEST: " + Quoted(contest->value) + " is not " +
                                       Quoted(contest_name));
  }

  for (const CabrilloLineView& line : log.lines) {
    if (line.kind == LineKind::kOther) {
      found.Error(line.number, "not a Cabrillo line (\"TAG: value\")");
      continue;
    }
    if (line.kind != LineKind::kTag) continue;
    if (!IsKnownTag(line.tag)) {
      found.Error(line.number,
                  "unknown tag " + Quoted(std::string(line.written_tag) + ":"));
      continue;
    }
    for (const CategoryList& list : kCategoryLists) {
      // Cabrillo 2.0's single CATEGORY: line begins with the operator category.
      const bool old_form = line.tag == "CATEGORY" && list.tag == "CATEGORY-OPERATOR";
      if (line.tag != list.tag && !old_form) continue;
      std::string value = AsciiUpperCase(line.value);
      if (old_form) value = value.substr(0, value.find_first_of(" \t"));
      if (std::find(list.values.begin(), list.values.end(), value) == list.values.end()) {
        found.Warning(line.number, std::string(line.tag) + ": " + Quoted(value) +
                                       " is not one of " + JoinList(list.values));
      }
    }
  }
}

// The contacts (call, band and mode, as rules::IsSameContact tells them
// apart) of a log's QSO lines, each with what the two counts need: whether
// the plug-in already took a line of it, and the first valid line of it.
// Open addressing over the log's own texts: a log is checked in one go, and a
// robot checks thousands of logs.
class ContactIndex {
 public:
  struct Contact {
    std::string_view call;
    std::string_view band;
    std::string_view mode;
    size_t hash = 0;
    bool taken = false;   // the plug-in took a line of this contact
    int first_valid = 0;  // the first valid line of it, 0 before one
  };

  // Empties the index for a log of about `expected` QSO lines, keeping its
  // memory for the next log.
  void Reset(size_t expected) {
    size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, -1);
    contacts_.clear();
    contacts_.reserve(expected);
  }

  // The entry of this contact, new (not taken, no valid line) the first time.
  Contact& Find(std::string_view call, std::string_view band, std::string_view mode) {
    if (contacts_.size() * 2 >= slots_.size()) Grow();
    const size_t hash = Hash(call, band, mode);
    size_t slot = hash & (slots_.size() - 1);
    while (slots_[slot] >= 0) {
      Contact& known = contacts_[static_cast<size_t>(slots_[slot])];
      if (known.hash == hash &&
          rules::IsSameContact(known.call, known.band, known.mode, call, band, mode)) {
        return known;
      }
      slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = static_cast<int>(contacts_.size());
    return contacts_.emplace_back(Contact{call, band, mode, hash});
  }

 private:
  // Calls are a dozen bytes: taken eight at a time, one multiplication each,
  // they hash faster than byte by byte. Band and mode names are a handful of
  // short constants: their lengths and first letters tell them apart well
  // enough.
  static size_t Hash(std::string_view call, std::string_view band,
                     std::string_view mode) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t hash = (call.size() + 1) * kMultiplier;
    size_t pos = 0;
    for (; call.size() - pos >= 8; pos += 8) {
      uint64_t word;
      std::memcpy(&word, call.data() + pos, 8);
      hash = (hash ^ word) * kMultiplier;
      hash ^= hash >> 29;
    }
    if (pos < call.size()) {
      uint64_t word = 0;
      for (size_t i = pos; i < call.size(); ++i) {
        word |= static_cast<uint64_t>(static_cast<unsigned char>(call[i]))
                << (8 * (i - pos));
      }
      hash = (hash ^ word) * kMultiplier;
      hash ^= hash >> 29;
    }
    for (std::string_view part : {band, mode}) {
      hash = hash * 31 + part.size() * 7 +
             (part.empty() ? 0 : static_cast<uint64_t>(part[0]));
    }
    // One call on several modes must not land in neighbouring slots: mixed,
    // every bit of the sum reaches the low bits the table uses.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
  }

  void Grow() {
    slots_.assign(slots_.size() * 2, -1);
    for (size_t i = 0; i < contacts_.size(); ++i) {
      size_t slot = contacts_[i].hash & (slots_.size() - 1);
      while (slots_[slot] >= 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<int>(i);
    }
  }

  std::vector<int> slots_;
  std::vector<Contact> contacts_;
};

// The ten fields of this contest's QSO line, or those and the transmitter's
// number (one digit: 0 or 1 in a CATEGORY-TRANSMITTER: TWO log), which
// multi-transmitter logs add as an eleventh.
bool HasQsoFields(const CabrilloQsoView& qso) {
  return qso.field_count == kQsoFieldCount ||
         (qso.field_count == kQsoFieldCount + 1 && qso.extra.size() == 1 &&
          qso.extra[0] >= '0' && qso.extra[0] <= '9');
}

// Checks the fields of one line; true when none is in error. Whether its date
// and time are real the caller has already found.
bool CheckFields(const CabrilloQsoView& qso, bool real_date, bool real_time,
                 QsoVerdict& verdict, Findings& found) {
  const int line = qso.line;
  if (!HasQsoFields(qso)) {
    found.Error(line,
                "QSO line has " + std::to_string(qso.field_count) +
                    " fields, 10 expected (frequency, mode, date, time, own call, "
                    "report and exchange sent, call, report and exchange received; "
                    "an 11th, the transmitter's number, in a multi-transmitter log)");
    return false;
  }
  bool valid = true;
  const int khz = DigitsValue(qso.freq);
  if (khz < 0) {
    found.Error(line, "frequency " + Quoted(qso.freq) + " is not a whole number of kHz");
    valid = false;
  } else if (khz < kLowestKhz || khz > kHighestKhz) {
    found.Error(line, "frequency " + Quoted(qso.freq) + " kHz is outside 7000-7300 kHz");
    valid = false;
  }
  if (verdict.mode == rules::ContestMode::kNone) {
    found.Error(line, "mode " + Quoted(qso.mode) + " is not CW, PH or RY");
    valid = false;
  }
  if (!real_date) {
    found.Error(line, "date " + Quoted(qso.date) + " is not a real date (YYYY-MM-DD)");
    valid = false;
  }
  if (!real_time) {
    found.Error(line, "time " + Quoted(qso.time) + " is not a real time (HHMM)");
    valid = false;
  }
  if (!IsCallSign(qso.call)) {
    found.Error(line, "call " + Quoted(qso.call) + " is not a call sign");
    valid = false;
  }
  const std::pair<const char*, const std::string_view*> exchanges[] = {
      {"sent", &qso.nr_sent}, {"received", &qso.nr_rcvd}};
  for (const auto& [which, exchange] : exchanges) {
    if (!rules::IsValidExchange(*exchange)) {
      found.Error(line, std::string("exchange ") + which + " " + Quoted(*exchange) +
                            " is not accepted (3 or 4 digits other than 599, or PW)");
      valid = false;
    }
  }
  return valid;
}

// The warnings about the report fields: 3 digits on CW and RTTY, 2 on phone.
void CheckReports(const CabrilloQsoView& qso, rules::ContestMode mode, Findings& found) {
  if (!HasQsoFields(qso) || mode == rules::ContestMode::kNone) return;
  const size_t digits = mode == rules::ContestMode::kSsb ? 2 : 3;
  const char* mode_text = mode == rules::ContestMode::kSsb ? "phone" : "CW and RTTY";
  const std::pair<const char*, const std::string_view*> reports[] = {
      {"sent", &qso.rst_sent}, {"received", &qso.rst_rcvd}};
  for (const auto& [which, report] : reports) {
    if (report->size() != digits || !AllDigits(*report)) {
      found.Warning(qso.line, std::string("report ") + which + " " + Quoted(*report) +
                                  " does not fit the mode (" + std::to_string(digits) +
                                  " digits on " + mode_text + ")");
    }
  }
}

// The day (as minutes of its 0000) on which most of the QSOs fall.
Period BusiestDay(const std::vector<QsoVerdict>& verdicts) {
  // A log spans a day or two: runs of one day are counted at once, and the
  // runs sorted by day (a log of a new date on every line stays n log n).
  std::vector<std::pair<Minutes, int>> per_day;
  for (const QsoVerdict& verdict : verdicts) {
    if (verdict.time == kNoTime) continue;
    const Minutes day = verdict.time - ((verdict.time % 1440) + 1440) % 1440;
    if (!per_day.empty() && per_day.back().first == day)
      ++per_day.back().second;
    else
      per_day.emplace_back(day, 1);
  }
  std::sort(per_day.begin(), per_day.end());
  // Runs of the same day, now side by side, summed.
  size_t kept = 0;
  for (size_t i = 0; i < per_day.size(); ++i) {
    if (kept > 0 && per_day[kept - 1].first == per_day[i].first)
      per_day[kept - 1].second += per_day[i].second;
    else
      per_day[kept++] = per_day[i];
  }
  per_day.resize(kept);
  Minutes best = 0;
  int best_count = 0;
  for (const auto& [day, count] : per_day) {
    if (count > best_count) best = day, best_count = count;
  }
  return Period{best, best + 1439};
}

void CheckClaimedScore(const CabrilloLogView& log, int plugin_score, Findings& found) {
  const CabrilloLineView* claimed = FindTag(log, "CLAIMED-SCORE");
  const std::string score = std::to_string(plugin_score);
  if (claimed == nullptr) {
    found.Warning(1, "no CLAIMED-SCORE: line (the QSO lines score " + score + ")");
    return;
  }
  const int value = DigitsValue(claimed->value);
  if (value < 0) {
    found.Warning(claimed->number, "CLAIMED-SCORE: " + Quoted(claimed->value) +
                                       " is not a whole number (the QSO lines score " +
                                       score + ")");
  } else if (value != plugin_score) {
    found.Warning(claimed->number, "CLAIMED-SCORE: " + std::string(claimed->value) +
                                       " differs from the score of the QSO lines, " +
                                       score);
  }
}

}  // namespace

Minutes MinutesOf(std::string_view date, std::string_view time) {
  if (!IsRealDate(date) || !IsRealTime(time)) return kNoTime;
  const int64_t days =
      DaysFromCivil(DigitsValue(date.substr(0, 4)), DigitsValue(date.substr(5, 2)),
                    DigitsValue(date.substr(8, 2)));
  return days * 1440 + DigitsValue(time.substr(0, 2)) * 60 +
         DigitsValue(time.substr(2, 2));
}

std::string FormatMinutes(Minutes minutes) {
  const int64_t days = (minutes >= 0 ? minutes : minutes - 1439) / 1440;
  const int64_t in_day = minutes - days * 1440;
  int64_t year;
  int month;
  int day;
  CivilFromDays(days, &year, &month, &day);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d%02d",
                static_cast<long long>(year), month, day, static_cast<int>(in_day / 60),
                static_cast<int>(in_day % 60));
  return text;
}

std::optional<Period> ParsePeriod(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto parse = [](std::string_view end) -> Minutes {
    if (end.size() != 15 || end[10] != ' ') return kNoTime;
    return MinutesOf(end.substr(0, 10), end.substr(11));
  };
  const Minutes first = parse(text.substr(0, slash));
  const Minutes last = parse(text.substr(slash + 1));
  if (first == kNoTime || last == kNoTime || last < first) return std::nullopt;
  return Period{first, last};
}

rules::ContestMode ModeOfCode(std::string_view code) {
  for (rules::ContestMode mode :
       {rules::ContestMode::kCw, rules::ContestMode::kSsb, rules::ContestMode::kRtty}) {
    if (CabrilloModeCode(std::string(ModeName(mode))) == code) return mode;
  }
  return rules::ContestMode::kNone;
}

bool IsCallSign(std::string_view call) {
  if (call.size() < 3 || call.size() > 13) return false;
  bool letter = false;
  bool digit = false;
  for (char c : call) {
    if (IsLetter(c)) {
      letter = true;
    } else if (IsDigit(c)) {
      digit = true;
    } else if (c != '/') {
      return false;
    }
  }
  return letter && digit;
}

std::set<std::string> StationsFromFile(const std::string& bytes) {
  std::set<std::string> stations;
  for (const std::string& call : ParseSpecialStations(bytes)) {
    if (!call.empty()) stations.insert(AsciiUpperCase(call));
  }
  return stations;
}

LogCheck CheckLog(const CabrilloLog& log, const CheckOptions& options) {
  return CheckLog(ViewOf(log), options);
}

LogCheck CheckLog(const CabrilloLogView& log, const CheckOptions& options) {
  LogCheck check;
  Findings found(&check, options.warnings, options.listed_findings);
  const bool warn = options.warnings;
  CheckHeader(log, found);

  // The mode codes of the log map to three or four modes: look each up once.
  std::array<std::pair<std::string_view, rules::ContestMode>, 4> mode_cache;
  size_t cached_modes = 0;
  auto mode_of = [&](std::string_view written) {
    for (size_t i = 0; i < cached_modes; ++i) {
      if (SameText(mode_cache[i].first, written)) return mode_cache[i].second;
    }
    const rules::ContestMode mode = ModeOfCode(AsciiUpperCase(written));
    if (cached_modes < mode_cache.size()) mode_cache[cached_modes++] = {written, mode};
    return mode;
  };

  // The QSOs of a log fall on a day or two: the day of the last date is kept
  // (kNoTime for a date that is not real).
  std::string_view last_date;
  Minutes last_day = kNoTime;
  bool seen_date = false;
  auto day_of = [&](std::string_view date) {
    if (!seen_date || !SameText(date, last_date)) {
      seen_date = true;
      last_date = date;
      last_day = MinutesOf(date, "0000");
    }
    return last_day;
  };

  check.qsos.resize(log.qsos.size());
  for (size_t i = 0; i < log.qsos.size(); ++i) {
    const CabrilloQsoView& qso = log.qsos[i];
    QsoVerdict& verdict = check.qsos[i];
    verdict.line = qso.line;
    verdict.mode = mode_of(qso.mode);
    const Minutes day = day_of(qso.date);
    const bool real_time = IsRealTime(qso.time);
    if (day != kNoTime && real_time) {
      verdict.time = day + DigitsValue(qso.time.substr(0, 2)) * 60 +
                     DigitsValue(qso.time.substr(2, 2));
    }
    verdict.valid = CheckFields(qso, day != kNoTime, real_time, verdict, found);
  }
  check.period = options.period ? *options.period : BusiestDay(check.qsos);

  std::optional<std::string> own_call;
  if (const CabrilloLineView* callsign = FindTag(log, "CALLSIGN")) {
    own_call = AsciiUpperCase(callsign->value);
  }
  // One allocation per log. Not a thread_local kept for reuse: the static
  // Windows runtime runs thread_local destructors after the thread's storage
  // is gone, which corrupts the heap when a worker thread ends.
  ContactIndex contacts;
  if (options.counts) contacts.Reset(log.qsos.size());
  Minutes previous_time = kNoTime;
  int previous_time_line = 0;
  int previous_number = -1;
  int previous_number_line = 0;
  const std::string period_text =
      FormatMinutes(check.period.first) + " - " + FormatMinutes(check.period.last);
  for (size_t i = 0; i < log.qsos.size(); ++i) {
    const CabrilloQsoView& qso = log.qsos[i];
    QsoVerdict& verdict = check.qsos[i];
    if (warn) CheckReports(qso, verdict.mode, found);
    if (verdict.time != kNoTime) {
      if (warn && previous_time != kNoTime && verdict.time < previous_time) {
        found.Warning(qso.line, "QSO at " + FormatMinutes(verdict.time) +
                                    " is earlier than the QSO on line " +
                                    std::to_string(previous_time_line) + " (" +
                                    FormatMinutes(previous_time) + ")");
      }
      previous_time = verdict.time;
      previous_time_line = qso.line;
      if (verdict.time < check.period.first || verdict.time > check.period.last) {
        verdict.outside_period = true;
        if (warn)
          found.Warning(qso.line, "QSO at " + FormatMinutes(verdict.time) +
                                      " is outside the contest period " + period_text);
      }
    }
    if (warn && HasQsoFields(qso)) {
      const int number = DigitsValue(qso.nr_sent);
      if (number >= 0) {
        if (previous_number >= 0 && number == previous_number) {
          found.Warning(qso.line, "number sent " + std::string(qso.nr_sent) +
                                      " repeats line " +
                                      std::to_string(previous_number_line));
        } else if (previous_number >= 0 && number < previous_number) {
          found.Warning(qso.line, "number sent " + std::string(qso.nr_sent) +
                                      " goes back from line " +
                                      std::to_string(previous_number_line));
        }
        previous_number = number;
        previous_number_line = qso.line;
      }
      if (options.stations) {
        if (qso.nr_rcvd == rules::kSpecialExchange &&
            !options.stations->count(AsciiUpperCase(qso.call))) {
          found.Warning(qso.line, "\"PW\" received from " + PrintableText(qso.call) +
                                      ", which is not on the special-station list");
        }
        if (qso.nr_sent == rules::kSpecialExchange) {
          const std::string sender = own_call ? *own_call : AsciiUpperCase(qso.own_call);
          if (!options.stations->count(sender)) {
            found.Warning(qso.line, "\"PW\" sent, but " + PrintableText(sender) +
                                        " is not on the special-station list");
          }
        }
      }
    }
    if (!options.counts) continue;
    // The plug-in's count: every line it would have taken (an exchange both
    // ways, a contest mode, the contest band) scores by the points rule, and
    // a repeat of an earlier taken line scores nothing. A valid line is one
    // it takes, under the same contact, so one look-up serves both counts.
    const std::string_view mode = ModeName(verdict.mode);
    // A valid line's frequency is in the band already.
    const int khz = verdict.valid ? kLowestKhz : DigitsValue(qso.freq);
    const std::string_view band = khz >= kLowestKhz && khz <= kHighestKhz
                                      ? rules::kContestBand
                                      : std::string_view();
    if (rules::RejectionOf(qso.nr_sent, qso.nr_rcvd, mode, band) !=
        rules::Rejection::kNone) {
      continue;
    }
    ContactIndex::Contact& contact = contacts.Find(qso.call, band, mode);
    check.plugin_score += rules::QsoPoints(qso.call, qso.nr_rcvd, contact.taken);
    contact.taken = true;
    if (verdict.valid) {
      if (contact.first_valid != 0) {
        verdict.dupe = true;
        verdict.dupe_of = contact.first_valid;
        if (warn)
          found.Warning(qso.line, "duplicate of line " +
                                      std::to_string(contact.first_valid) +
                                      " (same call, band and mode): scores nothing");
      } else {
        contact.first_valid = qso.line;
      }
      verdict.points = rules::QsoPoints(qso.call, qso.nr_rcvd, verdict.dupe);
    }
  }

  if (options.counts) CheckClaimedScore(log, check.plugin_score, found);

  found.Finish();
  return check;
}

}  // namespace velkaro::robot
