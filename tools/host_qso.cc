/*
 * Turns one ADIF record into the QSO the host would report, through the parsers and the band table
 * also exported here. HostQsoFromRecord reads each field by name (trimmed, blanks skipped) and
 * converts texts to Windows-1251. It combines the date and time into one OLE day count and turns
 * MHz text into whole Hz. It takes the band from BAND, else from the frequency. Every field fault
 * goes into the caller's problem list, and any fault from this record makes the call return no
 * QSO.
 */
#include "tools/host_qso.h"

#include <limits>

#include "base/civil_date.h"
#include "base/cp1251.h"
#include "base/text_rules.h"

namespace velkaro::replay {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                           text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' ||
                           text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The trimmed value of the first of the named fields that is present and
// not blank, else "".
std::string_view FirstOf(const adif::Record& record,
                         std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    const std::string* value = record.Find(name);
    // A blank value falls through to the next name: a blank STATION_CALLSIGN gives way to
    // OPERATOR.
    if (value != nullptr && !Trim(*value).empty()) return Trim(*value);
  }
  return {};
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // The loop rejects any non-digit first; empty text counts as not a number.
  return !text.empty();
}

// No overflow check: callers pass only text that AllDigits accepted, at most four digits long.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The host's mode text: the three contest modes by their host names, SSB for
// its sidebands, any other mode (or its submode) as the log spells it.
std::string HostMode(std::string_view mode, std::string_view submode) {
  const std::string upper = AsciiUpperCase(mode);
  const std::string upper_sub = AsciiUpperCase(submode);
  // Upper-cased copies are only compared, so "usb" as the mode gives "SSB" and "cw" gives "CW".
  if (upper == "SSB" || upper == "USB" || upper == "LSB") return "SSB";
  if (upper == "CW" || upper == "RTTY") return upper;
  if (upper_sub == "USB" || upper_sub == "LSB") return "SSB";
  // With any other mode the submode wins as written, so MODE PSK with SUBMODE PSK31 gives "PSK31";
  // an unknown mode keeps its own case.
  if (!submode.empty()) return std::string(submode);
  return std::string(mode);
}

// The amateur bands as ADIF lists them, edges in Hz, with the host's names.
struct Band {
  uint64_t low_hz, high_hz;
  const char* name;
};
// Ascending and disjoint, so the first band that holds a frequency is the only one; a frequency in
// a gap has no band.
constexpr Band kBandPlan[] = {
    {135'700, 137'800, "2190m"},
    {472'000, 479'000, "630m"},
    {501'000, 504'000, "560m"},
    {1'800'000, 2'000'000, "160m"},
    {3'500'000, 4'000'000, "80m"},
    {5'060'000, 5'450'000, "60m"},
    {7'000'000, 7'300'000, "40m"},
    {10'100'000, 10'150'000, "30m"},
    {14'000'000, 14'350'000, "20m"},
    {18'068'000, 18'168'000, "17m"},
    {21'000'000, 21'450'000, "15m"},
    {24'890'000, 24'990'000, "12m"},
    {28'000'000, 29'700'000, "10m"},
    {40'000'000, 45'000'000, "8m"},
    {50'000'000, 54'000'000, "6m"},
    {54'000'001, 69'900'000, "5m"},
    {70'000'000, 71'000'000, "4m"},
    {144'000'000, 148'000'000, "2m"},
    {222'000'000, 225'000'000, "1.25m"},
    {420'000'000, 450'000'000, "70cm"},
    {902'000'000, 928'000'000, "33cm"},
    {1'240'000'000, 1'300'000'000, "23cm"},
    {2'300'000'000, 2'450'000'000, "13cm"},
    {3'300'000'000, 3'500'000'000, "9cm"},
};

}  // namespace

std::string BandOfFrequency(uint64_t hz) {
  for (const Band& band : kBandPlan) {
    // Both edges are inclusive: 14'350'000 Hz is "20m", 14'350'001 Hz is "".
    if (hz >= band.low_hz && hz <= band.high_hz) return band.name;
  }
  return "";
}

std::optional<uint64_t> ParseMegahertz(std::string_view text) {
  text = Trim(text);
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // A point alone fails; ".5" reads as 500'000 Hz and "7." as 7 MHz.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if ((!whole.empty() && !AllDigits(whole)) ||
      (!fraction.empty() && !AllDigits(fraction))) {
    return std::nullopt;
  }
  uint64_t hz = 0;
  for (char c : whole) {
    // Checked before each multiply by 10, so the whole part cannot wrap.
    if (hz > std::numeric_limits<uint64_t>::max() / 100) return std::nullopt;
    hz = hz * 10 + static_cast<uint64_t>(c - '0');
  }
  // A cap of 10^12 MHz keeps the product below 10^18 Hz, within 64 bits.
  if (hz > 1'000'000'000'000) return std::nullopt;  // no radio goes that high
  hz *= 1'000'000;
  uint64_t scale = 100'000;
  // Six fraction digits are Hz, the first worth 100'000: "14.0255" gives 14'000'000 + 20'000 +
  // 5'000 + 500 = 14'025'500 Hz.
  for (size_t i = 0; i < fraction.size() && i < 6; ++i, scale /= 10) {
    hz += static_cast<uint64_t>(fraction[i] - '0') * scale;
  }
  // The seventh digit rounds half up and any later digits are dropped: "7.0000005" gives 7'000'001
  // Hz.
  if (fraction.size() > 6 && fraction[6] >= '5') ++hz;  // to the nearest Hz
  return hz;
}

std::optional<int64_t> OleDayOfDate(int year, int month, int day) {
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  // 1900 is no leap year (divisible by 100), 2000 is (divisible by 400), so 1900-02-29 is refused
  // and 2000-02-29 is taken.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // Counted from 1899-12-30, so that day is 0 and 1900-01-01 is 2.
  return DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
}

std::optional<double> ParseAdifDate(std::string_view text) {
  text = Trim(text);
  if (text.size() != 8 || !AllDigits(text)) return std::nullopt;
  const int year = Number(text.substr(0, 4));
  if (year < 1930) return std::nullopt;  // ADIF's earliest date
  const std::optional<int64_t> day =
      OleDayOfDate(year, Number(text.substr(4, 2)), Number(text.substr(6, 2)));
  if (!day) return std::nullopt;
  return static_cast<double>(*day);
}

std::optional<double> ParseAdifTime(std::string_view text) {
  text = Trim(text);
  if ((text.size() != 4 && text.size() != 6) || !AllDigits(text)) return std::nullopt;
  const int hour = Number(text.substr(0, 2));
  const int minute = Number(text.substr(2, 2));
  const int second = text.size() == 6 ? Number(text.substr(4, 2)) : 0;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // "1230" gives (43'200 + 1'800) / 86'400 = 0.520833 of a day.
  return (hour * 3600 + minute * 60 + second) / 86400.0;
}

std::optional<HostQso> HostQsoFromRecord(const adif::Record& record,
                                         std::vector<FieldProblem>* problems) {
  // The list may already hold the caller's entries; only the growth during this call decides the
  // result.
  const size_t problems_before = problems->size();
  auto problem = [&](const char* field, std::string message) {
    problems->push_back({field, std::move(message)});
  };
  auto quoted = [](std::string_view text) {
    std::string out(1, '"');
    out.append(text);
    out.push_back('"');
    return out;
  };

  HostQso qso;
  const std::string_view call = FirstOf(record, {"CALL"});
  if (call.empty()) problem("CALL", "missing");
  qso.call = Utf8ToCp1251(call);

  const std::string_view date_text = FirstOf(record, {"QSO_DATE"});
  const std::string_view time_text = FirstOf(record, {"TIME_ON"});
  const std::optional<double> date = ParseAdifDate(date_text);
  const std::optional<double> time = ParseAdifTime(time_text);
  if (date_text.empty()) {
    problem("QSO_DATE", "missing");
  } else if (!date) {
    problem("QSO_DATE", quoted(date_text) + " is not a date YYYYMMDD");
  }
  if (time_text.empty()) {
    problem("TIME_ON", "missing");
  } else if (!time) {
    problem("TIME_ON", quoted(time_text) + " is not a time HHMM or HHMMSS");
  }
  // Set only when both parse. A fault in either is already reported, so the record is dropped
  // below.
  if (date && time) qso.ole_days = *date + *time;

  const std::string_view freq_text = FirstOf(record, {"FREQ"});
  std::optional<uint64_t> hz;
  // FREQ may be absent; then freq_hz stays at its default and only BAND can give the band.
  if (!freq_text.empty()) {
    hz = ParseMegahertz(freq_text);
    if (!hz) {
      problem("FREQ", quoted(freq_text) + " is not a frequency in MHz");
    } else if (*hz > std::numeric_limits<uint32_t>::max()) {
      problem("FREQ", quoted(freq_text) + " MHz is beyond the host's 32-bit Hz");
    } else {
      qso.freq_hz = static_cast<uint32_t>(*hz);
    }
  }
  const std::string_view band = FirstOf(record, {"BAND"});
  // BAND wins over the frequency and is lower-cased: "20M" gives "20m".
  qso.band = !band.empty() ? Utf8ToCp1251(AsciiLowerCase(band))
             : hz          ? BandOfFrequency(*hz)
                           : std::string();

  qso.mode =
      Utf8ToCp1251(HostMode(FirstOf(record, {"MODE"}), FirstOf(record, {"SUBMODE"})));
  qso.station_call = Utf8ToCp1251(FirstOf(record, {"STATION_CALLSIGN", "OPERATOR"}));
  qso.rst_sent = Utf8ToCp1251(FirstOf(record, {"RST_SENT"}));
  qso.rst_rcvd = Utf8ToCp1251(FirstOf(record, {"RST_RCVD"}));
  qso.nr_sent = Utf8ToCp1251(FirstOf(record, {"STX_STRING", "STX"}));
  qso.nr_rcvd = Utf8ToCp1251(FirstOf(record, {"SRX_STRING", "SRX"}));

  // One bad field drops the whole record, yet its problems stay in the list for the caller to
  // print.
  if (problems->size() != problems_before) return std::nullopt;
  return qso;
}

}  // namespace velkaro::replay
