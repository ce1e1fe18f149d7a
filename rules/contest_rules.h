// The rule book of the contest "ДЕНЬ ВЕЛКАРО": what a QSO must carry to be
// accepted, what makes it a duplicate, what a received exchange may be and
// what a QSO scores. Plain functions on plain values with no state, so the
// plug-in, the log checker and the contest judge apply the same rules.
//
// Every comparison is exact: byte for byte, case-sensitive, nothing trimmed.

#ifndef VELKARO_RULES_CONTEST_RULES_H_
#define VELKARO_RULES_CONTEST_RULES_H_

#include <string>
#include <string_view>

namespace velkaro::rules {

// The one band of the contest, as the host names it.
inline constexpr std::string_view kContestBand = "40m";

// The exchange a special station gives instead of a serial number.
inline constexpr std::string_view kSpecialExchange = "PW";

// The three modes of the contest, as the host names them.
inline constexpr std::string_view kModeCw = "CW";
inline constexpr std::string_view kModeSsb = "SSB";
inline constexpr std::string_view kModeRtty = "RTTY";

enum class ContestMode { kCw, kSsb, kRtty, kNone };

// The contest mode a host mode text names; kNone for any other text.
ContestMode ModeOf(std::string_view mode);
inline bool IsContestMode(std::string_view mode) {
  return ModeOf(mode) != ContestMode::kNone;
}

// Why a logged QSO is refused, tested in this order.
enum class Rejection {
  kNone,           // the QSO is accepted
  kNoNumber,       // the exchange sent or received is empty
  kNoTestMode,     // the mode is not CW, SSB or RTTY
  kNoContestBand,  // the band is not "40m"
};
Rejection RejectionOf(std::string_view nr_sent, std::string_view nr_rcvd,
                      std::string_view mode, std::string_view band);

// Two QSOs are duplicates of each other when call, band and mode are equal.
// An accepted QSO is a duplicate when an earlier one of the log matches it;
// it stays in the log and scores nothing.
inline bool IsSameContact(std::string_view call_a, std::string_view band_a,
                          std::string_view mode_a, std::string_view call_b,
                          std::string_view band_b, std::string_view mode_b) {
  return call_a == call_b && band_a == band_b && mode_a == mode_b;
}

// A received exchange the contest accepts: three or four digits other than
// "599" (a signal report typed into the wrong field), or "PW".
bool IsValidExchange(std::string_view exchange);

// Whether an accepted QSO scores at all: not a duplicate, call not empty.
inline bool Scores(std::string_view call, bool is_dupe) {
  return !call.empty() && !is_dupe;
}

// The points of a scoring QSO: 3 when the exchange received is exactly "PW",
// else 1.
inline int PointsFor(std::string_view nr_rcvd) {
  return nr_rcvd == kSpecialExchange ? 3 : 1;
}

// The points an accepted QSO adds to the score: PointsFor when it Scores,
// else 0.
inline int QsoPoints(std::string_view call, std::string_view nr_rcvd, bool is_dupe) {
  return Scores(call, is_dupe) ? PointsFor(nr_rcvd) : 0;
}

}  // namespace velkaro::rules

#endif  // VELKARO_RULES_CONTEST_RULES_H_
