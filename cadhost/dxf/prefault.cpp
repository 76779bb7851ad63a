#include "cadhost/dxf/prefault.h"

#include <cstdint>
#include <sys/mman.h>
#include <system_error>

#include "cadhost/dxf/side_by_side.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and nothing is prefaulted
#endif

namespace cadhost {
namespace {

constexpr std::size_t kPage = 4096;
// Chunks are taken in order from the front, so that the writer finds the pages before it faulted.
constexpr std::size_t kChunk = 2u << 20;
constexpr unsigned kHelpers = 3;

} // namespace

Prefault::Prefault(void* start, std::size_t bytes) {
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kPage - 1);
  if (bytes < kLeast || last <= first) return;
  from_ = reinterpret_cast<char*>(first);
  const std::size_t span = last - first;
  chunks_ = (span + kChunk - 1) / kChunk;
  lastBytes_ = span - (chunks_ - 1) * kChunk;
  const SignalsBlocked blocked;
  try {
    for (unsigned i = 0; i < kHelpers; ++i) helpers_.emplace_back([this] { faultChunks(); });
  } catch (const std::system_error&) {
    // No more threads: the writer faults what the helpers there are leave.
  }
}

Prefault::~Prefault() {
  stop_ = true;
  helpers_.clear(); // joins
}

void Prefault::finish() {
  faultChunks();
  helpers_.clear();
}

void Prefault::faultChunks() {
  for (std::size_t chunk = next_++; chunk < chunks_ && !stop_; chunk = next_++) {
    const std::size_t bytes = chunk + 1 == chunks_ ? lastBytes_ : kChunk;
    if (::madvise(from_ + chunk * kChunk, bytes, MADV_POPULATE_WRITE) != 0) stop_ = true;
  }
}

} // namespace cadhost
