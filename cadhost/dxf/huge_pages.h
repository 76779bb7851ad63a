// A hint for large arrays that are written once from front to back, as a load writes the file's
// bytes and its tags: in huge pages that takes far fewer page faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace cadhost {

// Harmless where the system has no huge pages; only whole huge pages inside the range are hinted.
inline void preferHugePages(const void* start, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  const auto from = (reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace cadhost
