#include "tools/cabrillo_qsos.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/cp1251.h"
#include "base/text_rules.h"
#include "robot/log_check.h"
#include "rules/contest_rules.h"

namespace velkaro::replay {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Whether `line`, its leading blanks skipped, begins with `prefix` (upper-case).
bool BeginsWith(std::string_view line, std::string_view prefix) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (line.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiUpper(line[at + i]) != prefix[i]) return false;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A whole number of at most 9 digits.
std::optional<uint64_t> WholeNumber(std::string_view text) {
  if (!AllDigits(text) || text.size() > 9) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

// The frequency of a QSO line's field in Hz: kHz, but for Cabrillo's band
// designators in MHz of the bands from 50 MHz up ("50", "144", "432"); "7" is
// 7 kHz, on no band, as the contest robot reads it.
std::optional<uint64_t> FrequencyHz(std::string_view field) {
  const std::optional<uint64_t> number = WholeNumber(field);
  if (!number || *number == 0) return std::nullopt;
  constexpr uint64_t kMhzDesignators[] = {50, 70, 144, 222, 432, 902};
  const bool mhz = std::find(std::begin(kMhzDesignators), std::end(kMhzDesignators),
                             *number) != std::end(kMhzDesignators);
  const uint64_t hz = mhz ? *number * 1000000 : *number * 1000;
  if (hz > UINT32_MAX) return std::nullopt;
  return hz;
}

// "2025-05-25" as an OLE day count.
std::optional<double> CabrilloDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view year = text.substr(0, 4), month = text.substr(5, 2),
                         day = text.substr(8, 2);
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
  // As in ADIF: nothing before 1930, and never a day before the OLE epoch
  // (1899-12-30), where a day count and a time of day would not add up.
  const int year_number = static_cast<int>(*WholeNumber(year));
  if (year_number < 1930) return std::nullopt;
  const std::optional<int64_t> days =
      OleDayOfDate(year_number, static_cast<int>(*WholeNumber(month)),
                   static_cast<int>(*WholeNumber(day)));
  if (!days) return std::nullopt;
  return static_cast<double>(*days);
}

}  // namespace

bool IsCabrilloLog(std::string_view bytes) {
  // A log saved as UTF-16 ("Unicode" in Notepad): its lines as the robot's
  // reader converts them.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    std::string text;
    for (const robot::CabrilloLine& line : robot::ReadCabrillo(bytes).lines)
      text += line.text + "\n";
    return IsCabrilloLog(text);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  bool first = true;
  bool has_qso_line = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    bool blank = true;
    for (char c : line) blank = blank && IsBlank(c);
    if (blank) continue;
    if (first && BeginsWith(line, "START-OF-LOG:")) return true;
    first = false;
    if (BeginsWith(line, "QSO:")) has_qso_line = true;
  }
  if (!has_qso_line) return false;
  return AsciiUpperCase(bytes).find("<EOR>") == std::string::npos;
}

std::string HostModeOfCabrilloCode(std::string_view code) {
  // The codes the contest robot takes, in any case, and nothing else: "SSB"
  // and "RTTY" are host mode names the plug-in would accept, yet no code.
  switch (robot::ModeOfCode(AsciiUpperCase(code))) {
    case rules::ContestMode::kCw:
      return std::string(rules::kModeCw);
    case rules::ContestMode::kSsb:
      return std::string(rules::kModeSsb);
    case rules::ContestMode::kRtty:
      return std::string(rules::kModeRtty);
    case rules::ContestMode::kNone:
      break;
  }
  // As written when the plug-in refuses that text as a mode, else no mode.
  return rules::ModeOf(code) == rules::ContestMode::kNone ? std::string(code)
                                                          : std::string();
}

CabrilloQsos HostQsosFromCabrillo(const robot::CabrilloLog& log) {
  CabrilloQsos out;
  for (const robot::CabrilloQso& line : log.qsos) {
    ++out.qso_lines;
    auto skip = [&](const std::string& why) {
      out.problems.emplace_back(line.line, why + "; QSO skipped");
    };
    if (line.field_count < robot::kQsoFieldCount) {
      skip("the QSO line has " + std::to_string(line.field_count) + " fields, " +
           std::to_string(robot::kQsoFieldCount) + " expected");
      continue;
    }
    const std::optional<uint64_t> hz = FrequencyHz(line.freq);
    if (!hz) {
      skip("frequency \"" + line.freq + "\" is not a whole number of kHz");
      continue;
    }
    const std::optional<double> date = CabrilloDate(line.date);
    if (!date) {
      skip("date \"" + line.date + "\" is not a date YYYY-MM-DD");
      continue;
    }
    const std::optional<double> time =
        line.time.size() == 4 ? ParseAdifTime(line.time) : std::nullopt;
    if (!time) {
      skip("time \"" + line.time + "\" is not a time HHMM");
      continue;
    }
    HostQso qso;
    qso.call = Utf8ToCp1251(line.call);
    qso.station_call = Utf8ToCp1251(line.own_call);
    qso.mode = Utf8ToCp1251(HostModeOfCabrilloCode(line.mode));
    qso.band = BandOfFrequency(*hz);
    qso.rst_sent = Utf8ToCp1251(line.rst_sent);
    qso.rst_rcvd = Utf8ToCp1251(line.rst_rcvd);
    qso.nr_sent = Utf8ToCp1251(line.nr_sent);
    qso.nr_rcvd = Utf8ToCp1251(line.nr_rcvd);
    qso.freq_hz = static_cast<uint32_t>(*hz);
    qso.ole_days = *date + *time;
    out.qsos.push_back(std::move(qso));
  }
  return out;
}

}  // namespace velkaro::replay
