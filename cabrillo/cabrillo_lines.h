// The Cabrillo QSO lines of the log, kept between result requests together
// with what they were built from, so that an export formats only the lines of
// records it has not seen.

#ifndef VELKARO_CABRILLO_CABRILLO_LINES_H_
#define VELKARO_CABRILLO_CABRILLO_LINES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_list.h"
#include "log/qso_log.h"

namespace velkaro {

class CabrilloLines {
 public:
  // One line per record, in log order, each ending CR LF.
  const TextList& lines() const { return lines_; }

  // Brings the lines up to the whole of `log`, every line carrying
  // `own_call`. A record's line never changes while the record is in the
  // log, so the lines of records still there are kept and only the others
  // are formatted. When memory runs out every line kept still belongs to
  // the record it was built from.
  void Update(const QsoLogStore& log, const std::string& own_call);

  // Forgets every line; the next Update formats them all.
  void Clear() noexcept;

 private:
  // Whether lines_ are those of the first records of `log` with `own_call`.
  bool StillHold(const QsoLogStore& log, const std::string& own_call) const;
  // Builds the lines afresh beside the old ones, taking over the old line of
  // every record still in the log.
  void Rebuild(const QsoLogStore& log, const std::string& own_call);
  void AppendLineOf(TextList* lines, const std::string& own_call, const CInfo& qso);

  TextList lines_;
  std::vector<uint64_t> serials_;  // serials_[i]: the log serial of lines_[i]
  std::string call_;               // the own call the lines carry
};

}  // namespace velkaro

#endif  // VELKARO_CABRILLO_CABRILLO_LINES_H_
