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
