#include "cadhost/spatial/entity_box.h"

#include <algorithm>
#include <cmath>

#include "cadhost/editor/rough_bounds.h"

namespace cadhost {

ShapeReader boxReader(const Database& db) {
  ShapeReader reader(db, 0);
  reader.outlineReferences();
  return reader;
}

std::optional<Rectangle> indexBox(ShapeReader& reader, const EntityName& entity) {
  const Database& db = reader.database();
  if (const auto rough = roughBounds(db.type(entity), db.tags(entity))) return rough;
  const Shape shape = reader.shapeOf(entity);
  if (shape.empty() || !shape.lines.empty()) return std::nullopt;
  const Extents e = extentsOf(shape);
  if (e.empty) return std::nullopt;
  // Chords a thousandth of a radius off the curve; a coarser or finer reading stays within a
  // hundredth of the size, and a wide path within its half width.
  const double size = std::max(e.max.x - e.min.x, e.max.y - e.min.y);
  const double scale = std::max({1.0, std::abs(e.min.x), std::abs(e.min.y), std::abs(e.max.x), std::abs(e.max.y)});
  const double grow = shape.halfWidth + size * 1e-2 + scale * 1e-9;
  const Rectangle box{e.min.x - grow, e.min.y - grow, e.max.x + grow, e.max.y + grow};
  if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) || !std::isfinite(box.maxY))
    return std::nullopt;
  return box;
}

std::optional<Rectangle> exactExtents(ShapeReader& reader, const EntityName& entity) {
  const Database& db = reader.database();
  const auto plain = plainExtents(db.type(entity), db.tags(entity));
  const Extents one = plain ? *plain : reader.shapeExtents(entity);
  if (one.empty) return std::nullopt;
  return Rectangle{one.min.x, one.min.y, one.max.x, one.max.y};
}

} // namespace cadhost
