#include "cadhost/db/handle_index.h"

#include <bit>

#include "cadhost/db/database_impl.h"

namespace cadhost {

std::uint64_t HandleIndex::handleOf(std::uint32_t slot) const { return (*records_)[slot - 1].handle; }

std::size_t HandleIndex::home(std::uint64_t handle) const {
  // Handles are often consecutive: mixed, so that they do not fill one run of the table.
  std::uint64_t x = handle ^ (handle >> 31);
  x *= 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  return static_cast<std::size_t>(x) & (slots_.size() - 1);
}

std::optional<std::uint32_t> HandleIndex::find(std::uint64_t handle) const {
  if (size_ == 0) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(handle);; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return std::nullopt;
    if (handleOf(slot) == handle) return slot - 1;
  }
}

void HandleIndex::add(std::uint32_t id) {
  if ((size_ + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(16, slots_.size() * 2));
  const std::uint64_t handle = (*records_)[id].handle;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(handle);; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) {
      slots_[i] = id + 1;
      ++size_;
      return;
    }
    if (handleOf(slot) == handle) return;
  }
}

void HandleIndex::reserve(std::size_t count) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
  if (wanted > slots_.size()) grow(wanted);
}

void HandleIndex::grow(std::size_t slots) {
  std::vector<std::uint32_t> old(slots, 0);
  old.swap(slots_);
  size_ = 0;
  for (const std::uint32_t slot : old)
    if (slot != 0) add(slot - 1);
}

} // namespace cadhost
