#include "cabrillo/cabrillo_lines.h"

#include <utility>

#include "cabrillo/cabrillo_writer.h"

namespace velkaro {

void CabrilloLines::AppendLineOf(TextList* lines, const std::string& own_call,
                                 const CInfo& qso) {
  lines->push_back(FormatQsoLine(own_call, qso.call, qso.freqKhz,
                                 CabrilloModeCode(qso.mode), qso.time, qso.rstSent,
                                 qso.nrSent, qso.rstRcvd, qso.nrRcvd));
}

// Records join the log only at its end and serials only grow, so the last of
// the kept records still standing at its place proves that none before it
// left.
bool CabrilloLines::StillHold(const QsoLogStore& log, const std::string& own_call) const {
  const size_t kept = lines_.size();
  if (call_ != own_call) return false;
  if (kept > static_cast<size_t>(log.Count())) return false;
  return kept == 0 || log.SerialAt(static_cast<int>(kept) - 1) == serials_[kept - 1];
}

void CabrilloLines::Rebuild(const QsoLogStore& log, const std::string& own_call) {
  const bool reusable = call_ == own_call;
  TextList fresh_lines;
  std::vector<uint64_t> fresh_serials;
  const int count = log.Count();
  fresh_serials.reserve(static_cast<size_t>(count));
  fresh_lines.reserve(static_cast<size_t>(count), lines_.joined().size());
  size_t old = 0;
  for (int i = 0; i < count; ++i) {
    const uint64_t serial = log.SerialAt(i);
    // Serials increase along both lists, so one forward walk pairs them up.
    while (reusable && old < serials_.size() && serials_[old] < serial) ++old;
    if (reusable && old < serials_.size() && serials_[old] == serial) {
      fresh_lines.push_back(lines_[old++]);
    } else {
      AppendLineOf(&fresh_lines, own_call, log.At(i));
    }
    fresh_serials.push_back(serial);
  }
  std::string fresh_call = own_call;
  std::swap(lines_, fresh_lines);
  serials_.swap(fresh_serials);
  call_.swap(fresh_call);
}

void CabrilloLines::Update(const QsoLogStore& log, const std::string& own_call) {
  if (!StillHold(log, own_call)) {
    Rebuild(log, own_call);
    return;
  }
  // Only the records logged since the last update need lines. Line and
  // serial go in together, so a failure between them cannot happen once the
  // serials have room.
  const int count = log.Count();
  serials_.reserve(static_cast<size_t>(count));
  for (int i = static_cast<int>(lines_.size()); i < count; ++i) {
    AppendLineOf(&lines_, own_call, log.At(i));
    serials_.push_back(log.SerialAt(i));
  }
}

void CabrilloLines::Clear() noexcept {
  lines_.clear();
  serials_.clear();
  call_.clear();
}

}  // namespace velkaro
