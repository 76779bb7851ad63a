// Whether one entity's data is a copy of another's.
#pragma once

#include <cstdint>

#include "host/arx.h"

// Equal entity data apart from what a copy gets anew: the entity name (-1), the handle (5) and
// the objects it owns (360-369, e.g. an image's own IMAGEDEF_REACTOR).
bool sameEntityData(const EntityList* a, const EntityList* b);

// A hash that equal entity data (as sameEntityData has it) share.
std::uint64_t entityFingerprint(const EntityList* list);
