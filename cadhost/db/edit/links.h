// Edits of the references between objects: reactor lists, pointers and the far links (GROUP
// members, SORTENTSTABLE entries, 1005 handles), done in place so that long lists cost no more
// per change than short ones.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

// Puts handles into a record's reactor list (a {ACAD_REACTORS group is made if it has none).
void addReactors(Database::Impl& db, std::uint32_t id, std::span<const std::uint64_t> handles);
// Takes a handle out of a record's reactor list; false if it is not there.
bool removeReactor(Database::Impl& db, std::uint32_t id, std::uint64_t handle);
bool hasReactor(const Database::Impl& db, std::uint32_t id, std::uint64_t handle);

// Every handle-reference tag (and 1005) of a record that names from names to instead, or, with
// no to, is taken out. Returns how many were found.
std::size_t redirectReferences(Database::Impl& db, std::uint32_t id, std::uint64_t from,
                               std::optional<std::uint64_t> to);

// Takes an object out of the records that name it through a far link, or points them to its
// stand-in (a copy made at its place). A SORTENTSTABLE entry of it goes either way: the stand-in
// is new and is drawn where new objects are. Returns what must go too: groups left without a
// member, objects it owned that it did not name.
std::vector<std::uint32_t> unlinkFar(Database::Impl& db, std::uint64_t handle, std::optional<std::uint64_t> standIn);

// A HATCH that loses a source boundary: the handle leaves its path's list and the count.
void dropHatchSource(Database::Impl& db, std::uint32_t hatch, std::uint64_t boundary);

} // namespace cadhost
