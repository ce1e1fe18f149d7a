#include "rules/contest_rules.h"

#include <algorithm>

namespace velkaro::rules {

ContestMode ModeOf(std::string_view mode) {
  if (mode == kModeCw) return ContestMode::kCw;
  if (mode == kModeSsb) return ContestMode::kSsb;
  if (mode == kModeRtty) return ContestMode::kRtty;
  return ContestMode::kNone;
}

Rejection RejectionOf(std::string_view nr_sent, std::string_view nr_rcvd,
                      std::string_view mode, std::string_view band) {
  if (nr_rcvd.empty() || nr_sent.empty()) return Rejection::kNoNumber;
  if (!IsContestMode(mode)) return Rejection::kNoTestMode;
  if (band != kContestBand) return Rejection::kNoContestBand;
  return Rejection::kNone;
}

bool IsValidExchange(std::string_view exchange) {
  if (exchange == "599") return false;
  if (exchange.size() == 3 || exchange.size() == 4) {
    return std::all_of(exchange.begin(), exchange.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
  }
  return exchange == kSpecialExchange;
}

}  // namespace velkaro::rules
