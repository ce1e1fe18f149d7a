#include "log/qso_log.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <type_traits>

namespace velkaro {
namespace {

static_assert(std::is_nothrow_move_constructible_v<CInfo>);

MatchKey KeyOf(const CInfo& record) { return {record.call, record.band, record.mode}; }

template <typename T>
void MakeRoomForOneMore(std::vector<T>* list) {
  if (list->size() == list->capacity()) {
    list->reserve(list->empty() ? 64 : list->size() * 2);
  }
}

}  // namespace

void QsoLogStore::Append(CInfo record) {
  if (records_.size() >= static_cast<size_t>(INT_MAX)) {
    throw std::length_error("QSO log full");  // the count must fit an int
  }
  // Everything that can fail comes first and leaves no trace that matters:
  // room in the lists, the listener's room, then the index, which undoes
  // itself when it fails.
  MakeRoomForOneMore(&records_);
  MakeRoomForOneMore(&serials_);
  if (listener_ != nullptr) listener_->WillAdd(record);
  index_.Add(KeyOf(record), next_serial_);
  // Neither can fail now: the room is there and CInfo moves without throwing.
  records_.push_back(std::move(record));
  serials_.push_back(next_serial_);
  if (listener_ != nullptr) listener_->Added(records_.back());
  ++next_serial_;
}

int QsoLogStore::IndexOfSerial(uint64_t serial) const {
  return static_cast<int>(std::lower_bound(serials_.begin(), serials_.end(), serial) -
                          serials_.begin());
}

int QsoLogStore::CountMatches(const std::string& call, const std::string& band,
                              const std::string& mode) const {
  const auto* serials = index_.Find({call, band, mode});
  return serials ? static_cast<int>(serials->size()) : 0;
}

int QsoLogStore::FirstMatch(const std::string& call, const std::string& band,
                            const std::string& mode) const {
  const auto* serials = index_.Find({call, band, mode});
  return serials ? IndexOfSerial(serials->front()) : -1;
}

void QsoLogStore::RemoveAt(int index) {
  const CInfo& record = records_[index];
  index_.Remove(KeyOf(record), serials_[index]);
  if (listener_ != nullptr) listener_->Removed(record);
  records_.erase(records_.begin() + index);
  serials_.erase(serials_.begin() + index);
}

void QsoLogStore::ClearDupeMark(int index) noexcept {
  CInfo& record = records_[index];
  if (record.isDupe == 0) return;
  if (listener_ != nullptr) listener_->Removed(record);
  record.isDupe = 0;
  if (listener_ != nullptr) listener_->Added(record);
}

void QsoLogStore::Clear() {
  records_.clear();
  serials_.clear();
  index_.Clear();
  if (listener_ != nullptr) listener_->Cleared();
}

}  // namespace velkaro
