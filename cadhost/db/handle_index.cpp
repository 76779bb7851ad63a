#include "cadhost/db/handle_index.h"

#include <algorithm>

#include "cadhost/db/database_impl.h"

namespace cadhost {

std::uint64_t HandleIndex::handleOf(std::uint32_t slot) const { return (*records_)[slot - 1].handle; }

std::size_t HandleIndex::home(std::uint64_t handle) const {
  // Handles are mostly given one after the other, and records are read in that order: sixteen
  // handles in a row stay neighbours in the table, so a load fills it front to back within each
  // group instead of missing the cache at every record. The groups are spread by a mix.
  static_assert(kMinSlots >= 1u << kRun); // a run wraps round the table at most once
  std::uint64_t x = handle >> kRun;
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  const std::size_t size = slots_.size();
  const auto base = static_cast<std::size_t>((static_cast<unsigned __int128>(x) * size) >> 64);
  const std::size_t at = base + (handle & ((1u << kRun) - 1));
  return at < size ? at : at - size;
}

std::optional<std::uint32_t> HandleIndex::find(std::uint64_t handle) const {
  if (size_ == 0) return std::nullopt;
  for (std::size_t i = home(handle);;) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return std::nullopt;
    if (handleOf(slot) == handle) return slot - 1;
    if (++i == slots_.size()) i = 0;
  }
}

void HandleIndex::add(std::uint32_t id) {
  if ((size_ + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(kMinSlots, slots_.size() * 2));
  const std::uint64_t handle = (*records_)[id].handle;
  for (std::size_t i = home(handle);;) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) {
      slots_[i] = id + 1;
      ++size_;
      return;
    }
    if (handleOf(slot) == handle) return;
    if (++i == slots_.size()) i = 0;
  }
}

void HandleIndex::reserve(std::size_t count) {
  if (count * 2 > slots_.size()) grow(std::max<std::size_t>(kMinSlots, count * 2));
}

void HandleIndex::grow(std::size_t slots) {
  std::vector<std::uint32_t> old(slots, 0);
  old.swap(slots_);
  size_ = 0;
  for (const std::uint32_t slot : old)
    if (slot != 0) add(slot - 1);
}

} // namespace cadhost
