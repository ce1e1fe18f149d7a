#include "log/qso_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "log/error_report.h"
#include "rules/contest_rules.h"

namespace velkaro {
namespace {

// The report's reason for a QSO that breaks the rules, or null when it keeps
// them.
const char* Rejection(const QsoArguments& qso) {
  switch (rules::RejectionOf(qso.nr_sent, qso.nr_rcvd, qso.mode, qso.band)) {
    case rules::Rejection::kNoNumber:
      return kReasonNoNumber;
    case rules::Rejection::kNoTestMode:
      return kReasonNoTestMode;
    case rules::Rejection::kNoContestBand:
      return kReasonNoContestBand;
    case rules::Rejection::kNone:
      break;
  }
  return nullptr;
}

// Whether `record` holds what the host passes for `qso`, besides the call,
// band and mode: the same date and time, kHz, reports and exchanges.
bool IsLoggedAs(const CInfo& record, const QsoArguments& qso) {
  // Only a valid date carries its day count.
  const bool same_time =
      record.time.status == qso.time.status &&
      (record.time.status != OleDate::kValid || record.time.days == qso.time.days ||
       (std::isnan(record.time.days) && std::isnan(qso.time.days)));
  return same_time && record.freqKhz == qso.freq_hz / 1000 &&
         record.rstSent == qso.rst_sent && record.rstRcvd == qso.rst_rcvd &&
         record.nrSent == qso.nr_sent && record.nrRcvd == qso.nr_rcvd;
}

}  // namespace

int AddQso(QsoLogStore& log, std::vector<std::string>& worked_bands, Platform& platform,
           const QsoArguments& qso) {
  if (const char* reason = Rejection(qso)) {
    AppendToErrorReport(platform, ErrorReportLine(qso, reason));
    return 0;
  }

  CInfo record;
  record.call = qso.call;
  record.band = qso.band;
  record.mode = qso.mode;
  record.rstRcvd = qso.rst_rcvd;
  record.rstSent = qso.rst_sent;
  record.nrRcvd = qso.nr_rcvd;
  record.nrSent = qso.nr_sent;
  record.freqKhz = qso.freq_hz / 1000;
  record.time = qso.time;

  // Everything that can run out of memory happens before the first change.
  const int earlier = log.CountMatches(record.call, record.band, record.mode);
  record.isDupe = earlier > 0 ? 1 : 0;
  std::string report;
  if (earlier > 0) {
    const std::string dupe_line = ErrorReportLine(qso, kReasonDupe);
    report.reserve(dupe_line.size() * earlier);
    for (int i = 0; i < earlier; ++i) report += dupe_line;
  }
  auto& bands = worked_bands;
  const bool new_band = std::find(bands.begin(), bands.end(), qso.band) == bands.end();
  std::string band_copy;
  if (new_band) {
    band_copy = qso.band;
    if (bands.size() == bands.capacity()) bands.reserve(bands.size() * 2 + 1);
  }

  log.Append(std::move(record));
  if (new_band) bands.push_back(std::move(band_copy));  // cannot throw now
  AppendToErrorReport(platform, report);
  return 1;
}

int RemoveQso(QsoLogStore& log, const QsoArguments& qso) {
  if (qso.nr_rcvd.empty() || qso.nr_sent.empty()) return 0;
  // The host names the deleted QSO by everything it logged: the record that
  // holds it all goes, so deleting a duplicate keeps the QSO it repeated.
  // When none does (the host passes something otherwise than it logged
  // it), the oldest of the call, band and mode goes.
  int index = log.FirstMatchWhere(qso.call, qso.band, qso.mode, [&](const CInfo& record) {
    return IsLoggedAs(record, qso);
  });
  if (index < 0) index = log.FirstMatch(qso.call, qso.band, qso.mode);
  if (index < 0) return 1;
  log.RemoveAt(index);
  // A duplicate of the removed QSO is the first of its kind now, and scores.
  const int first = log.FirstMatch(qso.call, qso.band, qso.mode);
  if (first >= 0) log.ClearDupeMark(first);
  return 1;
}

}  // namespace velkaro
