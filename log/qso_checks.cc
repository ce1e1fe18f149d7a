#include "log/qso_checks.h"

#include <algorithm>
#include <cstring>

#include "base/texts.h"
#include "rules/contest_rules.h"

namespace velkaro {

int IsValidExchange(const std::string& exchange) {
  return rules::IsValidExchange(exchange) ? 1 : 0;
}

int CheckCall(const QsoLogStore& log, const std::vector<std::string>& special_stations,
              const std::string& call, const std::string& band, const std::string& mode,
              char* exchange, char* notice) {
  if (log.HasMatch(call, band, mode)) return kCheckDupe;
  if (special_stations.empty()) return kCheckSpecial;
  if (std::find(special_stations.begin(), special_stations.end(), call) ==
      special_stations.end()) {
    return kCheckNew;
  }
  // The host's buffer holds 23 bytes: a call of seven or more characters
  // would make the notice longer, so it is cut to fit.
  const std::string text = call + texts::kSpecialNoticeTail;
  const size_t length = std::min(text.size(), kNoticeBufferSize - 1);
  std::memcpy(notice, text.data(), length);
  notice[length] = '\0';
  if (exchange != nullptr) {
    std::memcpy(exchange, rules::kSpecialExchange.data(), rules::kSpecialExchange.size());
    exchange[rules::kSpecialExchange.size()] = '\0';
  }
  return kCheckSpecial;
}

}  // namespace velkaro
