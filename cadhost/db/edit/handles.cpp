#include "cadhost/db/edit/handles.h"

#include <algorithm>
#include <limits>

#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/edit_state.h"

namespace cadhost {

namespace {

constexpr std::uint64_t kLastHandle = std::numeric_limits<std::uint64_t>::max();

} // namespace

std::uint64_t HandleSource::take() {
  if (!db_.handles) return db_.nextMemoryHandle++;
  if (!started_) {
    started_ = true;
    next_ = db_.handleSeed();
  }
  next_ = db_.freeHandleFrom(next_);
  const std::uint64_t handle = next_;
  // At the last handle the seed stays there; the next take looks for a free one below.
  if (next_ != kLastHandle) ++next_;
  return handle;
}

std::uint64_t HandleSource::takeUntracked() {
  EditState& state = editState(db_);
  if (state.largestFileHandle == 0) {
    // A reader that gives handles to the records without one counts up from 1: above the
    // number of records, the handles given here meet none of those.
    state.largestFileHandle = db_.records.size();
    for (std::uint32_t id = 0; id < db_.records.size(); ++id) {
      const auto t = db_.recordTags(id);
      for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i].code == 5)
          if (const auto h = parseHandle(t[i].value())) state.largestFileHandle = std::max(state.largestFileHandle, *h);
    }
  }
  if (state.largestFileHandle != kLastHandle) ++state.largestFileHandle;
  untracked_ = true;
  return state.largestFileHandle;
}

void HandleSource::finish() {
  if (untracked_) {
    untracked_ = false;
    // A file without handles that still gives a seed (an R12 file without $HANDLING): the seed
    // stays above every handle written, so that a reader giving out handles from it meets none.
    const std::uint64_t largest = editState(db_).largestFileHandle;
    const auto range = db_.handSeedRange();
    if (range && range->first < range->second && largest != kLastHandle) {
      const auto seed = parseHandle(db_.recordTags(*db_.headerRecord())[range->first].value());
      if (!seed || *seed <= largest) {
        const Field value{5, formatHandle(largest + 1)};
        db_.setVariableTags("$HANDSEED", std::span<const Field>(&value, 1));
      }
    }
  }
  if (!started_) return;
  started_ = false;
  const Field value{5, formatHandle(next_)};
  db_.setVariableTags("$HANDSEED", std::span<const Field>(&value, 1));
}

} // namespace cadhost
