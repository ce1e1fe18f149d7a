// One accepted QSO and the in-memory log of them, in order of acceptance.
//
// The log answers "which records have this call, band and mode" from an index
// kept exact under append, removal and clearing, so the checks stay fast as
// the log grows; the answers are those of a scan from index 0.
//
// Thread safety: none; only the host's thread touches the log.

#ifndef VELKARO_LOG_QSO_LOG_H_
#define VELKARO_LOG_QSO_LOG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/date_text.h"
#include "log/match_index.h"

namespace velkaro {

struct CInfo {
  std::string call;
  std::string band;
  std::string mode;
  std::string rstRcvd;
  std::string rstSent;
  std::string nrRcvd;
  std::string nrSent;
  uint32_t freqKhz = 0;
  int32_t isDupe = 0;
  OleDate time;
};

// What a log tells the one object that follows its changes (the score's
// running tallies). Called on the log's thread, after the change for Added and
// Removed.
class QsoLogListener {
 public:
  virtual ~QsoLogListener() = default;
  // Before `record` is appended: makes whatever room Added needs. May throw;
  // the log is then left unchanged.
  virtual void WillAdd(const CInfo& record) = 0;
  virtual void Added(const CInfo& record) noexcept = 0;
  // `record` has just left the log (it is still readable during the call).
  virtual void Removed(const CInfo& record) noexcept = 0;
  virtual void Cleared() noexcept = 0;
};

// The log `QsoLog`: CInfo records indexed from 0 in order of acceptance.
class QsoLogStore {
 public:
  int Count() const { return static_cast<int>(records_.size()); }
  // REQUIRES: 0 <= index < Count().
  const CInfo& At(int index) const { return records_[index]; }
  // A number that stays with the record while it is in the log, never comes
  // back after it left, and increases with the index.
  // REQUIRES: 0 <= index < Count().
  uint64_t SerialAt(int index) const { return serials_[index]; }

  // Appends `record`. Strong guarantee: when memory runs out the log is
  // unchanged and std::bad_alloc propagates.
  void Append(CInfo record);

  // The number of records whose call, band and mode equal the given texts
  // (byte for byte).
  int CountMatches(const std::string& call, const std::string& band,
                   const std::string& mode) const;
  // Whether there is any such record.
  bool HasMatch(const std::string& call, const std::string& band,
                const std::string& mode) const {
    return index_.Contains({call, band, mode});
  }
  // The lowest such index, or -1.
  int FirstMatch(const std::string& call, const std::string& band,
                 const std::string& mode) const;
  // The lowest such index whose record `accept` takes, or -1.
  template <typename Accept>
  int FirstMatchWhere(const std::string& call, const std::string& band,
                      const std::string& mode, const Accept& accept) const {
    const auto* serials = index_.Find({call, band, mode});
    if (serials == nullptr) return -1;
    for (const uint64_t serial : *serials) {
      const int index = IndexOfSerial(serial);
      if (accept(records_[index])) return index;
    }
    return -1;
  }

  // Tells `listener` of every later change; null stops that. One listener
  // at a time; it must outlive its registration.
  void SetListener(QsoLogListener* listener) { listener_ = listener; }

  // Removes the record at `index`; later records move down by one.
  // REQUIRES: 0 <= index < Count().
  void RemoveAt(int index);
  // The record at `index` no longer counts as a duplicate. The listener
  // hears of it as the record leaving and coming back.
  // REQUIRES: 0 <= index < Count().
  void ClearDupeMark(int index) noexcept;
  void Clear();

 private:
  int IndexOfSerial(uint64_t serial) const;

  std::vector<CInfo> records_;
  std::vector<uint64_t> serials_;  // serials_[i] belongs to records_[i]
  MatchIndex index_;
  QsoLogListener* listener_ = nullptr;
  uint64_t next_serial_ = 0;
};

}  // namespace velkaro

#endif  // VELKARO_LOG_QSO_LOG_H_
