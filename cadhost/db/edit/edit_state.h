// What the editing code remembers between edits of one drawing: which copy stands in for which
// original, and an index of the references that cannot be found from the object they name.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

// References to an object from records that the object itself does not list, so that erasing it
// finds them: GROUP members, SORTENTSTABLE entries, block records' lists of their inserts,
// reactor lists, extended-data handles (1005), the owners of objects and every other pointer.
enum class LinkKind : std::uint8_t {
  member,    // 340 of a GROUP
  sortEntry, // 331 of a SORTENTSTABLE
  blockRef,  // 331 in a block record's {BLKREFS group
  reactor,   // 330 in an {ACAD_REACTORS group
  xdata,     // 1005
  owner,     // an object's owner (330)
  pointer,   // any other handle reference outside the 102 groups
};

struct FarLink {
  std::uint32_t record = 0; // the referring record
  LinkKind kind = LinkKind::pointer;
  bool operator==(const FarLink&) const = default;
};

struct FarLinks {
  std::unordered_multimap<std::uint64_t, FarLink> byTarget; // by the handle named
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
// One tag of a record was pointed to this handle.
void addFarLink(Database::Impl& db, std::uint64_t handle, const FarLink& link);
// Forgets the far links (another change could have moved them); the next use builds them again.
void forgetFarLinks(Database::Impl& db);
// The live records that may refer to this handle through a far link, each way once. The index
// is not read back against the records (a long table would be read whole for each handle):
// whoever follows a link finds it gone where a change took it away.
std::vector<FarLink> farReferrers(Database::Impl& db, std::uint64_t handle);
// The tags of a record that name the handle through a far link of this kind, in order.
std::vector<std::size_t> farTagsNaming(const Database::Impl& db, std::uint32_t id, std::uint64_t handle, LinkKind kind);

} // namespace cadhost
