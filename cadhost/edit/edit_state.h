// What the editing code remembers between edits of one drawing: which copy stands in for which
// original, and an index of the references that cannot be found from the object they name.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

// References to an object from records that the object itself does not list: GROUP members
// (340), SORTENTSTABLE entries (331) and extended-data handles (1005) of other records.
struct FarLinks {
  std::unordered_multimap<std::uint64_t, std::uint32_t> byTarget; // handle -> referring record
  bool built = false;
};

struct EditState {
  // A copy made at the place of its original (no displacement) stands in for it: when the
  // original is erased, what referred to it refers to the copy instead.
  std::unordered_map<std::uint32_t, std::uint32_t> standIns;
  FarLinks far;
  // Per record: where the last search for a reference in it ended (see links.cpp).
  std::unordered_map<std::uint32_t, std::size_t> cursors;
  // Tags of records erased since the last compaction.
  std::size_t erasedTags = 0;
  // In a drawing without handles whose entities carry 5 tags all the same: the largest of
  // those, so copies get fresh ones above it (0: not looked up yet).
  std::uint64_t largestFileHandle = 0;
};

// The drawing's editing state, made on first use.
EditState& editState(Database::Impl& db);

// The far links, built on first use by one walk over every record.
FarLinks& farLinks(Database::Impl& db);
// A record's tags were written anew (or it was made) by the editing code: its far links follow.
void relinkFar(Database::Impl& db, std::uint32_t id);
// Forgets the far links (another change could have moved them); the next use builds them again.
void forgetFarLinks(Database::Impl& db);
// The live records that refer to this handle through a far link.
std::vector<std::uint32_t> farReferrers(Database::Impl& db, std::uint64_t handle);

} // namespace cadhost
