// The judge's two hash tables: a log's QSOs by (call, mode) key, and the
// numbering of call texts. Both are open addressing with linear probing,
// sized for the many look-ups of a contest's cross-check.

#ifndef VELKARO_ROBOT_JUDGE_TABLES_H_
#define VELKARO_ROBOT_JUDGE_TABLES_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace velkaro::robot {

// A QSO's key: its worked call's number and its mode.
inline int64_t KeyOf(int32_t call_id, int mode) {
  return static_cast<int64_t>(call_id) * 4 + mode;
}

// A log's QSOs by key, in open addressing: the first valid QSO of each key
// (the one the clock and the pairing look up from the partner's side), and,
// once the period is known, the first one inside it (the one that takes
// part). A lookup from another log is one cache miss, which the caller can
// start early with Prefetch.
class KeyTable {
 public:
  // Room for `keys` keys at most, in about one and a half slots a key (the
  // tables of all logs are large; a slot is found by scaling the hash).
  void Reset(size_t keys) {
    slots_.assign(keys + keys / 2 + 1, Slot{});
    size_ = static_cast<uint32_t>(slots_.size());
  }
  // Files `qso` as the first valid QSO of `key` unless one is; true when it
  // is now.
  bool AddFirst(int64_t key, int32_t qso) {
    Slot& slot = SlotOf(key);
    if (slot.key != 0) return false;
    slot = Slot{Stored(key), qso, -1};
    return true;
  }
  // Files `qso` as the first QSO of `key` inside the period unless one is;
  // returns that earlier QSO, or -1 when `qso` is now the first.
  int32_t ClaimInPeriod(int64_t key, int32_t qso) {
    Slot& slot = SlotOf(key);
    if (slot.in_period >= 0) return slot.in_period;
    slot.in_period = qso;
    return -1;
  }
  // Starts loading the slot where `key` would be.
  void Prefetch(int64_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(key)]);
  }
  // The first valid QSO of `key`, or -1.
  int32_t First(int64_t key) const {
    const Slot* slot = Look(key);
    return slot ? slot->first : -1;
  }
  // The first QSO of `key` inside the period, or -1.
  int32_t FirstInPeriod(int64_t key) const {
    const Slot* slot = Look(key);
    return slot ? slot->in_period : -1;
  }

 private:
  struct Slot {
    uint32_t key = 0;  // key + 1; 0: empty (fewer than 2^30 calls: keys fit)
    int32_t first = -1;
    int32_t in_period = -1;
  };
  static uint32_t Stored(int64_t key) { return static_cast<uint32_t>(key) + 1; }
  // The home slot of `key`: the top half of a multiplicative hash, scaled
  // to the table's size.
  uint32_t Hash(int64_t key) const {
    const uint64_t h = (static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32;
    return static_cast<uint32_t>((h * size_) >> 32);
  }
  uint32_t Next(uint32_t at) const { return at + 1 == size_ ? 0 : at + 1; }
  // The slot of `key`, or the empty slot where it would go.
  Slot& SlotOf(int64_t key) {
    const uint32_t stored = Stored(key);
    uint32_t at = Hash(key);
    while (slots_[at].key != 0 && slots_[at].key != stored) at = Next(at);
    return slots_[at];
  }
  const Slot* Look(int64_t key) const {
    if (slots_.empty()) return nullptr;
    const uint32_t stored = Stored(key);
    for (uint32_t at = Hash(key);; at = Next(at)) {
      const Slot& slot = slots_[at];
      if (slot.key == stored) return &slot;
      if (slot.key == 0) return nullptr;
    }
  }
  uint32_t size_ = 0;
  std::vector<Slot> slots_;
};

// Call texts numbered in order of first sight. Open addressing over a hash
// of the call's bytes (a call mostly fits in one eight-byte word), since
// every valid QSO line's call passes through here once.
class CallNumbers {
 public:
  // The number of `call`, and whether it is new.
  std::pair<int32_t, bool> Intern(std::string_view call) {
    if ((texts_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t h = Hash(call);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.id < 0) {
        slot.hash = h;
        slot.id = static_cast<int32_t>(texts_.size());
        slot.length = static_cast<uint8_t>(std::min<size_t>(call.size(), 255));
        std::memcpy(slot.text, call.data(), std::min(call.size(), sizeof slot.text));
        texts_.push_back(call);
        return {slot.id, true};
      }
      if (slot.hash == h && Holds(slot, call)) return {slot.id, false};
    }
  }
  const std::vector<std::string_view>& texts() const { return texts_; }

 private:
  // A call sign fits in the slot, so that a look-up compares it there and not
  // in the log that first gave it, which is elsewhere in memory.
  struct Slot {
    uint64_t hash = 0;
    int32_t id = -1;
    uint8_t length = 0;
    char text[19] = {};
  };
  bool Holds(const Slot& slot, std::string_view call) const {
    if (call.size() <= sizeof slot.text)
      return slot.length == call.size() &&
             std::memcmp(slot.text, call.data(), call.size()) == 0;
    return texts_[static_cast<size_t>(slot.id)] == call;
  }
  static uint64_t Hash(std::string_view text) {
    uint64_t h = text.size() * 0x9E3779B97F4A7C15ull;
    const char* p = text.data();
    size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8)
      h = (h ^ Load<uint64_t>(p)) * 0xFF51AFD7ED558CCDull;
    // The last up to seven bytes in loads of fixed size (two that may
    // overlap), not a copy of a length known only at run time, which costs
    // a call and a stall on every look-up.
    uint64_t tail = 0;
    if (left >= 4)
      tail = Load<uint32_t>(p) | static_cast<uint64_t>(Load<uint32_t>(p + left - 4))
                                     << 32;
    else if (left > 0)
      tail = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
             static_cast<uint64_t>(static_cast<unsigned char>(p[left / 2])) << 8 |
             static_cast<uint64_t>(static_cast<unsigned char>(p[left - 1])) << 16;
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
  }
  template <typename Word>
  static Word Load(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.id < 0) continue;
      size_t at = slot.hash & mask_;
      while (slots_[at].id >= 0) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  std::vector<std::string_view> texts_;
};

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_JUDGE_TABLES_H_
