// What an object owns: the objects reached from its extension dictionary and, through 350/360,
// the entries whose owner it is. (The vertices or attributes that follow a POLYLINE or INSERT
// are Database::Impl::followers.)
#pragma once

#include <cstdint>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

// The live objects owned by a record, its extension dictionary first, each once; the record
// itself is not among them. With hardOwned, also what its own 360 tags name (an IMAGE's reactor).
std::vector<std::uint32_t> ownedObjects(const Database::Impl& db, std::uint32_t id, bool hardOwned);

} // namespace cadhost
