#include "cadhost/edit/handles.h"

#include <algorithm>
#include <limits>

#include "cadhost/dxf/numbers.h"
#include "cadhost/edit/edit_state.h"

namespace cadhost {

namespace {

constexpr std::uint64_t kLastHandle = std::numeric_limits<std::uint64_t>::max();

std::uint64_t largestHandle(const Database::Impl& db) {
  std::uint64_t largest = 0;
  for (const auto& [h, id] : db.byHandle)
    if ((db.records[id].flags & Record::kHasHandle) != 0) largest = std::max(largest, h);
  return largest;
}

// The lowest handle that no object has: for a drawing whose handles reach the last one.
std::uint64_t lowestFree(const Database::Impl& db) {
  std::uint64_t h = 1;
  while (db.byHandle.contains(h)) ++h;
  return h;
}

} // namespace

std::uint64_t HandleSource::take() {
  if (!db_.handles) return db_.nextMemoryHandle++;
  if (!started_) {
    started_ = true;
    std::uint64_t seed = 0;
    if (const auto range = db_.handSeedRange(); range && range->first < range->second)
      seed = parseHandle(db_.recordTags(*db_.headerRecord())[range->first].value()).value_or(0);
    if (seed == 0) {
      const std::uint64_t largest = largestHandle(db_);
      seed = largest == kLastHandle ? lowestFree(db_) : largest + 1;
    }
    next_ = seed;
  }
  while (db_.byHandle.contains(next_)) next_ = next_ == kLastHandle ? lowestFree(db_) : next_ + 1;
  const std::uint64_t handle = next_;
  // The seed never wraps to 0: at the last handle it stays there, and the next take looks for
  // a free one below.
  if (next_ != kLastHandle) ++next_;
  return handle;
}

std::uint64_t HandleSource::takeUntracked() {
  EditState& state = editState(db_);
  // The scan includes erased records. If the largest 5 is 1F, the first result is 20.
  if (state.largestFileHandle == 0) {
    for (std::uint32_t id = 0; id < db_.records.size(); ++id) {
      const auto t = db_.recordTags(id);
      for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i].code == 5)
          if (const auto h = parseHandle(t[i].value())) state.largestFileHandle = std::max(state.largestFileHandle, *h);
    }
  }
  if (state.largestFileHandle != kLastHandle) ++state.largestFileHandle;
  return state.largestFileHandle;
}

void HandleSource::finish() {
  if (!started_) return;
  started_ = false;
  const Field value{5, formatHandle(next_)};
  db_.setVariableTags("$HANDSEED", std::span<const Field>(&value, 1));
}

} // namespace cadhost
