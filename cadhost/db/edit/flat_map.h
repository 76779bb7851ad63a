// A map of unsigned integers to values for an edit's own bookkeeping (records planned, handles
// translated): one array of slots probed in line, so a million entries cost a few bytes beyond
// their own, not a heap node each.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace cadhost {

template <typename Key, typename Value> class FlatMap {
public:
  void reserve(std::size_t entries) {
    if (entries * 2 > slots_.size()) grow(std::bit_ceil(std::max<std::size_t>(entries * 2, 16)));
  }

  const Value* find(Key key) const {
    if (key == kEmpty) return emptyKeyValue_ ? &*emptyKeyValue_ : nullptr;
    if (slots_.empty()) return nullptr;
    for (std::size_t i = start(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (slots_[i].key == kEmpty) return nullptr;
    }
  }
  bool contains(Key key) const { return find(key) != nullptr; }

  // Sets the key's value (an existing one is replaced).
  void set(Key key, const Value& value) {
    if (key == kEmpty) {
      emptyKeyValue_ = value;
      return;
    }
    if ((size_ + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(slots_.size() * 2, 16));
    Slot& slot = slots_[probe(key)];
    if (slot.key == kEmpty) ++size_;
    slot = {key, value};
  }

private:
  static constexpr Key kEmpty = std::numeric_limits<Key>::max();
  struct Slot {
    Key key = kEmpty;
    Value value{};
  };

  std::size_t start(Key key) const {
    // Fibonacci hashing spreads keys that count up (ids, handles) over the table.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::size_t probe(Key key) const {
    std::size_t i = start(key);
    while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
    return i;
  }
  void grow(std::size_t slotCount) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(slotCount);
    shift_ = 64 - std::countr_zero(slotCount);
    for (const Slot& slot : old)
      if (slot.key != kEmpty) slots_[probe(slot.key)] = slot;
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  int shift_ = 64;
  std::optional<Value> emptyKeyValue_;
};

} // namespace cadhost
