/*
 * Keeps ordered sets of names and the table that hands them out. A set appends members to slots
 * and only marks removed ones dead; a Fenwick tree of live counts turns an index into a slot, and
 * a hash index turns a name into one. That index is built only when names stop rising or lookups
 * add up. Slots, live flags and tree must always grow together, and compaction rebuilds them all
 * from the live members.
 */
#include "cadhost/editor/selection_sets.h"

#include <algorithm>

namespace cadhost {
namespace {

// Two words compared in place: a probe passes many entries of a stretch.
bool same(const NameWords& a, const NameWords& b) { return a[0] == b[0] && a[1] == b[1]; }

} // namespace

std::optional<std::uint32_t> MemberIndex::find(const NameWords& member) const {
  // Also keeps an unallocated table from being probed, where entries_.size() - 1 would wrap
  // around. Otherwise the loop ends, because the load limit leaves unused entries.
  if (size_ == 0) return std::nullopt;
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t i = home(member);; i = (i + 1) & mask) {
    const Entry& e = entries_[i];
    if (!e.used) return std::nullopt;
    if (same(e.key, member)) return e.slot;
  }
}

bool MemberIndex::insert(const NameWords& member, std::uint32_t slot) {
  // Checked before probing, so a free entry always exists. With 8 entries the sixth insert gives
  // 60 > 56 and doubles the table; an empty table grows to its first 8.
  if ((size_ + 1) * 10 > entries_.size() * 7) grow();
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t i = home(member);; i = (i + 1) & mask) {
    Entry& e = entries_[i];
    if (!e.used) {
      e = Entry{member, slot, true};
      ++size_;
      return true;
    }
    if (same(e.key, member)) return false;
  }
}

bool MemberIndex::erase(const NameWords& member) {
  if (size_ == 0) return false;
  const std::size_t mask = entries_.size() - 1;
  std::size_t i = home(member);
  for (;; i = (i + 1) & mask) {
    if (!entries_[i].used) return false;
    if (same(entries_[i].key, member)) break;
  }
  // Backward-shift deletion: later entries of the probe run move up, so no tombstones remain.
  for (std::size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
    if (!entries_[j].used) break;
    // The hole must not cut an entry off from its home, since find stops at the first unused
    // entry. With 8 entries, a hole at 6 and an entry at 0, home 7 lets it stay, but home 5 means
    // it has to move into the hole.
    const std::size_t wanted = home(entries_[j].key);
    // Entry j may fill the hole at i if its home is not in the cyclic range (i, j].
    const bool between = i <= j ? (wanted > i && wanted <= j) : (wanted > i || wanted <= j);
    if (!between) {
      entries_[i] = entries_[j];
      i = j;
    }
  }
  entries_[i].used = false;
  --size_;
  return true;
}

void MemberIndex::clear() {
  entries_.clear();
  size_ = 0;
}

void MemberIndex::reserve(std::size_t members) {
  if (members * 10 <= entries_.size() * 7) return;
  // For 100 members the size doubles from 8 to 256, as 128 entries would hold only 89 at the 70 %
  // limit.
  std::size_t entries = std::size_t{1} << kRunBits;
  while (members * 10 > entries * 7) entries *= 2;
  rehash(entries);
}

void MemberIndex::grow() { rehash(entries_.empty() ? std::size_t{1} << kRunBits : entries_.size() * 2); }

void MemberIndex::rehash(std::size_t entries) {
  std::vector<Entry> old = std::move(entries_);
  entries_.assign(entries, Entry{});
  // Reset because insert counts each entry again. The new size already has room for them, so
  // insert does not grow the table in the middle of this loop.
  size_ = 0;
  for (const Entry& e : old)
    if (e.used) insert(e.key, e.slot);
}

void SelectionSet::ensureIndex() const {
  if (indexed_) return;
  index_.reserve(live_);
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (alive_[i]) index_.insert(slots_[i], static_cast<std::uint32_t>(i));
  indexed_ = true;
}

std::optional<std::size_t> SelectionSet::slotOf(const NameWords& member) const {
  // A few lookups cost less by halving the rising slots than by indexing them all; past a budget
  // in proportion to the set, the index pays.
  if (!indexed_ && ++searches_ <= slots_.size() / 64 + 16) {
    // The search relies on rising ids, which hold as long as no index exists. Dead slots keep
    // their names, so they do not disturb the order, but the live flag must be checked afterwards.
    const auto at = std::lower_bound(slots_.begin(), slots_.end(), member[0],
                                     [](const NameWords& slot, std::int64_t id) { return slot[0] < id; });
    if (at == slots_.end() || *at != member) return std::nullopt;
    const auto slot = static_cast<std::size_t>(at - slots_.begin());
    if (!alive_[slot]) return std::nullopt;
    return slot;
  }
  ensureIndex();
  return index_.find(member);
}

bool SelectionSet::contains(const NameWords& member) const { return slotOf(member).has_value(); }

bool SelectionSet::add(const NameWords& member) {
  const std::size_t slot = slots_.size();
  // An id above the last slot's cannot be a duplicate, so it needs no index. After 3, 5, 9, adding
  // 12 just appends, while 7 builds the index first; from then on every new member must go into
  // it, as the slots no longer rise.
  if (indexed_ || (!slots_.empty() && member[0] <= slots_.back()[0])) {
    ensureIndex();
    // Done before any slot is touched, so a refused duplicate leaves the members and their order
    // alone.
    if (!index_.insert(member, static_cast<std::uint32_t>(slot))) return false;
  }
  cursorValid_ = false;
  slots_.push_back(member);
  alive_.push_back(true);
  // Append to the Fenwick tree: node i covers (i - lowbit(i), i].
  const std::size_t i = slot + 1;
  const std::size_t low = i & (~i + 1);
  std::int32_t sum = 1;
  // Sums the finished nodes below the new one: for i = 8 these are nodes 7, 6 and 4, plus 1 for
  // the new member itself.
  for (std::size_t j = i - 1; j > i - low; j -= j & (~j + 1)) sum += fenwick_[j - 1];
  fenwick_.push_back(sum);
  ++live_;
  return true;
}

bool SelectionSet::remove(const NameWords& member) {
  const auto found = slotOf(member);
  if (!found) return false;
  const std::size_t slot = *found;
  cursorValid_ = false;
  if (indexed_) index_.erase(member);
  alive_[slot] = false;
  fenwickAdd(slot, -1);
  --live_;
  // Compact once the dead slots outweigh the live ones: removal stays amortised constant time.
  if (slots_.size() > 64 && live_ < slots_.size() / 2) compact();
  return true;
}

std::optional<NameWords> SelectionSet::at(std::size_t index) const {
  if (index >= live_) return std::nullopt;
  // Without dead slots, index and slot are the same, and neither cursor nor tree is needed.
  if (live_ == slots_.size()) return slots_[index];
  std::size_t slot = 0;
  if (cursorValid_ && index == cursorRank_ + 1) {
    slot = cursorSlot_ + 1;
    while (!alive_[slot]) ++slot; // a live member follows: index < live_
  } else if (cursorValid_ && index == cursorRank_) {
    slot = cursorSlot_;
  } else {
    slot = fenwickFind(index);
  }
  cursorRank_ = index;
  cursorSlot_ = slot;
  cursorValid_ = true;
  return slots_[slot];
}

std::vector<NameWords> SelectionSet::members() const {
  std::vector<NameWords> out;
  out.reserve(live_);
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (alive_[i]) out.push_back(slots_[i]);
  return out;
}

void SelectionSet::reserve(std::size_t members) {
  slots_.reserve(members);
  alive_.reserve(members);
  fenwick_.reserve(members);
  if (indexed_) index_.reserve(members);
}

// Adding the members again in order renumbers the slots without gaps. The index flag and search
// count start afresh, so a set whose remaining ids rise goes back to working without an index.
void SelectionSet::compact() {
  std::vector<NameWords> kept = members();
  slots_.clear();
  alive_.clear();
  fenwick_.clear();
  index_.clear();
  indexed_ = false;
  searches_ = 0;
  live_ = 0;
  reserve(kept.size());
  for (const auto& member : kept) add(member);
}

void SelectionSet::fenwickAdd(std::size_t slot, int delta) {
  // i & (~i + 1) is the lowest set bit of i; adding it leads to the next node whose range includes
  // the slot.
  for (std::size_t i = slot + 1; i <= fenwick_.size(); i += i & (~i + 1)) fenwick_[i - 1] += delta;
}

std::size_t SelectionSet::fenwickFind(std::size_t rank) const {
  // Descend from the highest power of two: the answer is the smallest i with prefix(i) > rank.
  std::size_t position = 0;
  std::size_t step = 1;
  while (step * 2 <= fenwick_.size()) step *= 2;
  auto remaining = static_cast<std::int64_t>(rank);
  for (; step > 0; step /= 2) {
    const std::size_t next = position + step;
    // Steps over a node's whole range when the wanted member lies beyond it. With live flags
    // 1,0,1,1 the nodes hold 1,1,1,3; for rank 1, node 4 is too large, node 2 is passed with 0
    // remaining, node 3 is not, and the result is slot 2.
    if (next <= fenwick_.size() && fenwick_[next - 1] <= remaining) {
      position = next;
      remaining -= fenwick_[next - 1];
    }
  }
  return position; // 0-based slot = (1-based position + 1) - 1
}

// A freed slot is used again under a new tag, so names from its earlier use no longer match.
NameWords SelectionSetTable::create() {
  std::size_t slot = 0;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = slots_.size();
    slots_.emplace_back();
  }
  slots_[slot].set.emplace();
  slots_[slot].tag = nextTag_;
  nextTag_ += 0x10001; // tags never repeat for a slot within a run
  return {static_cast<std::int64_t>(slot) + 1, slots_[slot].tag};
}

SelectionSet* SelectionSetTable::find(const NameWords& name) {
  // Names carry slot + 1, so a zero first word never stands for a set.
  if (name[0] < 1 || static_cast<std::uint64_t>(name[0]) > slots_.size()) return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(name[0] - 1)];
  if (!slot.set || slot.tag != name[1]) return nullptr;
  // Points into slots_, so it must not be kept across create, which may move the slots, or across
  // the release of this set.
  return &*slot.set;
}

bool SelectionSetTable::release(const NameWords& name) {
  // Refusing a name already released keeps a slot from entering freeSlots_ twice, which would give
  // two sets the same slot and upset liveCount.
  if (!find(name)) return false;
  const auto index = static_cast<std::size_t>(name[0] - 1);
  slots_[index].set.reset();
  freeSlots_.push_back(index);
  return true;
}

std::size_t SelectionSetTable::liveCount() const { return slots_.size() - freeSlots_.size(); }

} // namespace cadhost
