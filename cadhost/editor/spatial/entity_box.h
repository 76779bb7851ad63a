// The boxes the spatial index keeps and the extents it works out, one entity at a time.
#pragma once

#include <optional>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/entity_shapes.h"
#include "cadhost/editor/geometry/shape.h"
#include "cadhost/editor/spatial/quick_boxes.h"

namespace cadhost {

// A reader for indexBox: fine chords, block references by their blocks' placed extents, each
// block's read once.
struct BoxReader {
  ShapeReader shapes;
  BlockBoxes blocks;
};
BoxReader boxReader(const Database& db);
// A box sure to hold the entity's shape as any pick or window reads it (chords of any fineness,
// a wide path's width), in plan view; nothing for an entity whose shape is empty or reaches
// infinity (a RAY, an XLINE).
std::optional<Rectangle> indexBox(BoxReader& reader, const EntityName& entity);

// The plan extents of one entity as currentSpaceExtents takes them (reader: coarse chords, block
// references whole); nothing for an empty one.
std::optional<Rectangle> exactExtents(ShapeReader& reader, const EntityName& entity);

inline void addTo(std::optional<Rectangle>& all, const Rectangle& one) {
  if (!all) {
    all = one;
    return;
  }
  all->minX = std::min(all->minX, one.minX);
  all->minY = std::min(all->minY, one.minY);
  all->maxX = std::max(all->maxX, one.maxX);
  all->maxY = std::max(all->maxY, one.maxY);
}

} // namespace cadhost
