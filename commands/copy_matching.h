// Which objects of a set the host's copy command really copied. The copy appends its copies at
// the end of the drawing database, in the set's order, and may leave members out (objects its
// own selection refuses); only originals whose copies exist may then be erased.
#pragma once

#include <cstdint>
#include <vector>

#include "host/arx.h"

// The end of the database before the copy.
struct DatabaseEnd {
  bool empty;      // no entity yet: every entity after the copy is new
  ads_name last;   // the last entity before the copy
};

DatabaseEnd markDatabaseEnd();

// For each member of originals (count members, in index order): true when one of the entities
// after end is its copy. Each new entity stands for one original at most.
std::vector<bool> findCopiedMembers(const ads_name originals, std::int32_t count, const DatabaseEnd& end);

// Equal entity data apart from what a copy gets anew: the entity name (-1), the handle (5) and
// the objects it owns (360-369, e.g. an image's own IMAGEDEF_REACTOR).
bool sameEntityData(const EntityList* a, const EntityList* b);

// A hash that equal entity data (as sameEntityData has it) share.
std::uint64_t entityFingerprint(const EntityList* list);
