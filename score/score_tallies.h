// The running tallies of the score, per band text: kept up to date as the log
// changes, so that a result request need not read every record. They follow
// one log through its listener; the rule of what scores is the rule book's.
//
// Thread safety: none; they change with the log, on the log's thread.

#ifndef VELKARO_SCORE_SCORE_TALLIES_H_
#define VELKARO_SCORE_SCORE_TALLIES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "log/qso_log.h"

namespace velkaro {

// The records of one band text that score (a call, not a duplicate): how
// many, their points and how many of each contest mode.
struct BandCounts {
  int32_t qsos = 0;
  int32_t cw = 0;
  int32_t ssb = 0;
  int32_t rtty = 0;
  int32_t points = 0;
  bool operator==(const BandCounts&) const = default;
};

class ScoreTallies final : public QsoLogListener {
 public:
  // Tallies the records already in `log` and follows it from now on.
  explicit ScoreTallies(QsoLogStore& log);
  // Stops following the log.
  ~ScoreTallies() override;
  ScoreTallies(const ScoreTallies&) = delete;
  ScoreTallies& operator=(const ScoreTallies&) = delete;

  // The tallies of the records with this band text (all zero when none).
  BandCounts CountsOf(const std::string& band) const;

  void WillAdd(const CInfo& record) override;
  void Added(const CInfo& record) noexcept override { Tally(record, 1); }
  void Removed(const CInfo& record) noexcept override { Tally(record, -1); }
  void Cleared() noexcept override { tallies_.clear(); }

 private:
  struct BandTallies {
    std::string band;
    BandCounts counts;
  };
  BandTallies* TalliesOf(const std::string& band);
  // Adds `step` (1 or -1) to the tallies `record` belongs to, which exist.
  void Tally(const CInfo& record, int step) noexcept;

  QsoLogStore& log_;
  // One entry per band text ever appended since the last clear; the contest
  // has one band, so a list beats a map.
  std::vector<BandTallies> tallies_;
};

}  // namespace velkaro

#endif  // VELKARO_SCORE_SCORE_TALLIES_H_
