/*
 * Works out plan rectangles for single entities, padded for the index and unpadded for extents.
 * indexBox tries the cheapest source first: rough bounds, then a quick box, then the whole shape;
 * a quick box that gives nothing is no failure, only a fall back to the shape. The BoxReader
 * passed in carries the block boxes from one entity to the next.
 */
#include "cadhost/editor/spatial/entity_box.h"

#include <algorithm>
#include <cmath>

#include "cadhost/editor/geometry/rough_bounds.h"
#include "cadhost/editor/spatial/quick_boxes.h"

namespace cadhost {

BoxReader boxReader(const Database& db) {
  BoxReader reader{ShapeReader(db, 0), {}};
  reader.shapes.outlineReferences();
  return reader;
}

std::optional<Rectangle> indexBox(BoxReader& reader, const EntityName& entity) {
  const Database& db = reader.shapes.database();
  const std::string_view type = db.type(entity);
  const std::span<const Tag> tags = db.tags(entity);
  if (const auto rough = roughBounds(type, tags)) return rough;
  Extents e;
  double halfWidth = 0;
  if (const auto quick = quickBox(reader.shapes, reader.blocks, type, tags)) {
    e = {{quick->minX, quick->minY, 0}, {quick->maxX, quick->maxY, 0}, false};
  } else {
    const Shape shape = reader.shapes.shapeOf(entity);
    // A shape with entries in lines gets no box at all, even if it has other parts.
    if (shape.empty() || !shape.lines.empty()) return std::nullopt;
    e = extentsOf(shape);
    if (e.empty) return std::nullopt;
    halfWidth = shape.halfWidth;
  }
  // Chords a thousandth of a radius off the curve; a coarser or finer reading stays within a
  // hundredth of the size, and a wide path within its half width.
  const double size = std::max(e.max.x - e.min.x, e.max.y - e.min.y);
  const double scale = std::max({1.0, std::abs(e.min.x), std::abs(e.min.y), std::abs(e.max.x), std::abs(e.max.y)});
  // The scale term keeps a margin even for a point: at (5000, 0) with no width, size is 0 and grow
  // is 5e-6.
  const double grow = halfWidth + size * 1e-2 + scale * 1e-9;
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
