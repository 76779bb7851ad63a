#include "cadhost/db/handle_index.h"

#include <algorithm>

#include "cadhost/db/database_impl.h"

namespace cadhost {

std::uint64_t HandleIndex::handleOf(std::uint32_t slot) const { return (*records_)[slot - 1].handle; }

std::size_t HandleIndex::home(std::uint64_t handle) const {
  // Handles are often consecutive: mixed, so that they do not fill one run of the table, then
  // mapped onto a table of any size.
  std::uint64_t x = handle;
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<std::size_t>((static_cast<unsigned __int128>(x) * slots_.size()) >> 64);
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
  if ((size_ + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(16, slots_.size() * 2));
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
  if (count * 2 > slots_.size()) grow(count * 2);
}

void HandleIndex::grow(std::size_t slots) {
  std::vector<std::uint32_t> old(slots, 0);
  old.swap(slots_);
  size_ = 0;
  for (const std::uint32_t slot : old)
    if (slot != 0) add(slot - 1);
}

} // namespace cadhost
