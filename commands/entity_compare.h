// Whether one entity's data is a copy of another's.
#pragma once

#include <cstdint>

#include "host/arx.h"

// Equal entity data apart from what a copy gets anew: the entity name (-1), the handle (5), its
// 102 groups (reactors, extension dictionary), the objects it owns (360-369, e.g. an image's own
// IMAGEDEF_REACTOR) and the references a copy may translate to objects copied with it (soft
// pointers 330-339, 1005 handles).
bool sameEntityData(const EntityList* a, const EntityList* b);

// A hash that equal entity data (as sameEntityData has it) share.
std::uint64_t entityFingerprint(const EntityList* list);
