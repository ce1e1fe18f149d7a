#include "score/score_tallies.h"

#include "rules/contest_rules.h"

namespace velkaro {

ScoreTallies::ScoreTallies(QsoLogStore& log) : log_(log) {
  for (int i = 0; i < log.Count(); ++i) {
    WillAdd(log.At(i));
    Added(log.At(i));
  }
  log.SetListener(this);
}

ScoreTallies::~ScoreTallies() { log_.SetListener(nullptr); }

ScoreTallies::BandTallies* ScoreTallies::TalliesOf(const std::string& band) {
  for (BandTallies& entry : tallies_) {
    if (entry.band == band) return &entry;
  }
  return nullptr;
}

BandCounts ScoreTallies::CountsOf(const std::string& band) const {
  for (const BandTallies& entry : tallies_) {
    if (entry.band == band) return entry.counts;
  }
  return {};
}

void ScoreTallies::WillAdd(const CInfo& record) {
  if (TalliesOf(record.band) != nullptr) return;
  if (tallies_.size() == tallies_.capacity()) {
    tallies_.reserve(tallies_.empty() ? 64 : tallies_.size() * 2);
  }
  tallies_.push_back({record.band, {}});
}

void ScoreTallies::Tally(const CInfo& record, int step) noexcept {
  if (!rules::Scores(record.call, record.isDupe != 0)) return;
  BandCounts& counts = TalliesOf(record.band)->counts;
  counts.qsos += step;
  counts.points += step * rules::PointsFor(record.nrRcvd);
  switch (rules::ModeOf(record.mode)) {
    case rules::ContestMode::kCw:
      counts.cw += step;
      break;
    case rules::ContestMode::kSsb:
      counts.ssb += step;
      break;
    case rules::ContestMode::kRtty:
      counts.rtty += step;
      break;
    case rules::ContestMode::kNone:
      break;
  }
}

}  // namespace velkaro
