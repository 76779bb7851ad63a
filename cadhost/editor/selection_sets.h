// Selection sets: ordered sets of entity names, handed to the module as ads_name values.
// A set's name carries its slot and a tag, so a freed or forged name is refused rather than
// followed. Removal and lookup by name or by index stay fast on sets of millions of members.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace cadhost {

using NameWords = std::array<std::int64_t, 2>; // an ads_name as two words

struct NameWordsHash {
  // Every bit of both words reaches the low bits, which the open-addressing index uses.
  std::size_t operator()(const NameWords& n) const noexcept {
    std::uint64_t x = static_cast<std::uint64_t>(n[0]) ^ (static_cast<std::uint64_t>(n[1]) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<std::size_t>(x);
  }
};

// Member -> slot, open addressing with linear probing in a flat array. An entity name is {record
// id + 1, check word}, and sets are mostly made in database order: the low bits of the id choose
// the place inside a stretch of slots and the rest of the name is hashed to choose the stretch,
// so consecutive ids fill consecutive slots (a cache miss per stretch, not per member). Any other
// name, forged or of another drawing, is still found or refused by comparing the whole name.
class MemberIndex {
public:
  std::optional<std::uint32_t> find(const NameWords& member) const;
  // False if the member is there already.
  bool insert(const NameWords& member, std::uint32_t slot);
  bool erase(const NameWords& member);
  void clear();
  // Room for this many members without growing.
  void reserve(std::size_t members);
  std::size_t size() const { return size_; }

private:
  static constexpr unsigned kRunBits = 3; // 8 ids in a row share a stretch
  struct Entry {
    NameWords key{};
    std::uint32_t slot = 0;
    bool used = false;
  };
  std::size_t home(const NameWords& member) const {
    const auto id = static_cast<std::uint64_t>(member[0]);
    // The check word's high half is the drawing's, the same for every name of one drawing.
    const NameWords stretch{static_cast<std::int64_t>(id >> kRunBits), member[1] >> 32};
    const std::uint64_t hash = NameWordsHash{}(stretch);
    // Turned by the hash's top bits: ids that share their low bits (every 8th object) do not
    // all start their stretch at its first slot.
    const std::uint64_t low = (id + (hash >> (64 - kRunBits))) & ((1u << kRunBits) - 1);
    return ((hash << kRunBits) | low) & (entries_.size() - 1);
  }
  void rehash(std::size_t entries);
  void grow();

  std::vector<Entry> entries_; // size a power of two of at least 2^kRunBits, at most 70 % full
  std::size_t size_ = 0;
};

// One set: members in the order they were added. A set made in database order is mostly only
// walked by index, so while the ids come in rising order (a new member then is no duplicate) no
// member index is kept: a lookup or removal halves the slots, and the index is built once the
// lookups add up.
class SelectionSet {
public:
  std::size_t size() const { return live_; }
  bool contains(const NameWords& member) const;
  // False if the member was already there (the set is unchanged).
  bool add(const NameWords& member);
  // False if it was not a member.
  bool remove(const NameWords& member);
  // The member at this index (0-based, in order), if there is one.
  std::optional<NameWords> at(std::size_t index) const;
  std::vector<NameWords> members() const;
  // Room for this many members without growing.
  void reserve(std::size_t members);

private:
  void ensureIndex() const;
  std::optional<std::size_t> slotOf(const NameWords& member) const; // a live member's slot
  void compact();
  // Fenwick tree over the live flags of slots_, so an index finds its slot in log time.
  void fenwickAdd(std::size_t slot, int delta);
  std::size_t fenwickFind(std::size_t rank) const; // slot of the rank-th live member (0-based)

  // The last member found by index: a walk in index order steps to the next live slot instead
  // of searching the tree each time. Any change forgets it.
  mutable std::size_t cursorRank_ = 0;
  mutable std::size_t cursorSlot_ = 0;
  mutable bool cursorValid_ = false;

  std::vector<NameWords> slots_;
  std::vector<bool> alive_;
  std::vector<std::int32_t> fenwick_; // 1-based
  mutable MemberIndex index_;
  mutable bool indexed_ = false; // false: the ids of slots_ rise and index_ is empty
  mutable std::size_t searches_ = 0; // lookups made without the index
  std::size_t live_ = 0;
};

// Every set alive in the session.
class SelectionSetTable {
public:
  // A new empty set and its name.
  NameWords create();
  // The set a name stands for, or null for a name that is not a live set.
  SelectionSet* find(const NameWords& name);
  bool release(const NameWords& name);
  std::size_t liveCount() const;

private:
  struct Slot {
    std::optional<SelectionSet> set;
    std::int64_t tag = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::size_t> freeSlots_;
  std::int64_t nextTag_ = 0x5E1EC7;
};

} // namespace cadhost
