// Whether one entity's data is a copy of another's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "host/arx.h"

// The names of the entities that a copy made. A copy's reference (340, say) to one of them
// stands for its original's reference to the entity copied with it: a LEADER's annotation, a
// viewport's clipping boundary.
struct NameHash {
  std::size_t operator()(const std::array<std::int64_t, 2>& name) const {
    return static_cast<std::size_t>(name[0] * 31 + name[1]);
  }
};
using CopyNames = std::unordered_set<std::array<std::int64_t, 2>, NameHash>;

// Equal entity data apart from what a copy gets anew: the entity name (-1), the handle (5), its
// 102 groups (reactors, extension dictionary), the objects it owns (360-369, e.g. an image's own
// IMAGEDEF_REACTOR) and the references a copy may translate to objects copied with it (soft
// pointers 330-339, 1005 handles). With copies, a reference of b to one of them matches any
// reference of a with the same code that does not name one of them.
bool sameEntityData(const EntityList* a, const EntityList* b, const CopyNames* copies = nullptr);

// A hash that equal entity data (as sameEntityData has it, with or without copies) share.
std::uint64_t entityFingerprint(const EntityList* list);
