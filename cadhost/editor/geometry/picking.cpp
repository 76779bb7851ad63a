/*
 * Answers picks, windows, tolerances and extents by walking the database's entities and testing
 * them one by one. The spatial walks first pass over paper-space and hidden entities, then try a
 * box or extents read from the entity's tags, and turn to ShapeReader where the tags don't settle
 * it. The layer filter at the end stands apart: it looks at frozen layers alone and keeps entities
 * of paper space too.
 */
#include "cadhost/editor/geometry/picking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "cadhost/editor/geometry/entity_shapes.h"
#include "cadhost/editor/geometry/rough_bounds.h"

namespace cadhost {

namespace {

// Whether the entity may reach the region: nothing is built for one whose rough box is away.
bool mayReach(const Database& db, const EntityName& entity, const Rectangle& region) {
  const auto box = roughBounds(db.type(entity), db.tags(entity));
  // No box means the tags can't tell, so the entity has to stay a candidate; dropping it would
  // lose kinds such as block references.
  return !box || meets(*box, region);
}

enum class InWindow { no, yes, shapeTells };
// Whether a window (or crossing) takes the entity, by its rough box where that tells already.
InWindow byRoughBox(const Database& db, const EntityName& entity, const Rectangle& window) {
  const auto box = roughBounds(db.type(entity), db.tags(entity));
  if (!box) return InWindow::shapeTells;
  if (!meets(*box, window)) return InWindow::no;
  // The box holds the whole shape, so a box within the window proves the shape is too. One that
  // merely overlaps proves nothing: with a window from 0 to 10 and a box from 8 to 12, the shape
  // may lie on either side of 10.
  return within(*box, window) ? InWindow::yes : InWindow::shapeTells;
}

} // namespace

bool inCurrentSpace(const Database& db, const EntityName& entity) { return !db.space(entity).paper; }

std::optional<EntityName> pickEntityByWalk(const Database& db, const Point3& point, double tolerance) {
  ShapeReader reader(db, tolerance / 4);
  std::optional<EntityName> best;
  // Starts at the tolerance and shrinks to the best distance so far, and the box around the point
  // shrinks with it. After a hit at 0.5, entities whose box is more than 0.5 away in x or y are
  // skipped unbuilt.
  double nearest = tolerance;
  const auto entities = db.entities();
  // Newest first: an older object takes the pick only by being strictly nearer.
  for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
    const Rectangle around{point.x - nearest, point.y - nearest, point.x + nearest, point.y + nearest};
    if (!inCurrentSpace(db, *it) || reader.hidden(*it) || !mayReach(db, *it, around)) continue;
    const double distance = reader.distanceOf(*it, point.x, point.y);
    // A distance equal to the tolerance still counts for the first hit; after that a tie leaves
    // the newer entity in place.
    if (distance > nearest || (best && distance == nearest)) continue;
    best = *it;
    nearest = distance;
    if (nearest == 0) break; // nothing older can be nearer
  }
  return best;
}

double neighbourhoodToleranceByWalk(const Database& db, const Point3& point, double most) {
  ShapeReader reader(db, std::numeric_limits<double>::infinity());
  reader.outlineReferences();
  double reach = std::numeric_limits<double>::infinity();
  for (const auto& e : db.entities()) {
    if (!inCurrentSpace(db, e) || reader.hidden(e)) continue;
    Rectangle box;
    if (const auto rough = roughBounds(db.type(e), db.tags(e))) {
      box = *rough;
    } else {
      const Extents one = reader.shapeExtents(e);
      if (one.empty) continue;
      box = {one.min.x, one.min.y, one.max.x, one.max.y};
    }
    // A point (or a rough box round one) gives no scale.
    const double scale = std::max({1.0, std::abs(box.minX), std::abs(box.minY), std::abs(box.maxX), std::abs(box.maxY)});
    // The limit follows the size of the coordinates: near x = 1,000,000 a box must be more than 1
    // wide or high to count.
    if (std::max(box.maxX - box.minX, box.maxY - box.minY) <= 1e-6 * scale) continue;
    // The farthest side of the box gives the half side of the centred square that holds it. From
    // (0, 0), a box from (1, 2) to (3, 5) gives 5, and so a tolerance of 2 * 5 / 250 = 0.04.
    reach = std::min(reach, std::max({std::abs(box.minX - point.x), std::abs(box.maxX - point.x),
                                      std::abs(box.minY - point.y), std::abs(box.maxY - point.y)}));
  }
  if (!std::isfinite(reach)) return most;
  return toleranceForReach(reach, most);
}

std::vector<EntityName> windowSelectionByWalk(const Database& db, const Point3& corner1, const Point3& corner2,
                                              bool crossing) {
  const Rectangle r = windowRectangle(corner1, corner2);
  // Chords as fine as a ten-thousandth of the window.
  ShapeReader reader(db, std::max(r.maxX - r.minX, r.maxY - r.minY) * 1e-4);
  std::vector<EntityName> found;
  for (const auto& e : db.entities()) {
    if (!inCurrentSpace(db, e) || reader.hidden(e)) continue;
    const InWindow rough = byRoughBox(db, e, r);
    // A settled answer serves windows and crossings alike: what is away is in neither, and what is
    // wholly inside is in both.
    if (rough != InWindow::shapeTells) {
      if (rough == InWindow::yes) found.push_back(e);
      continue;
    }
    const Shape shape = reader.shapeOf(e);
    if (insideRectangle(shape, r) || (crossing && meetsRectangle(shape, r))) found.push_back(e);
  }
  return found;
}

Extents currentSpaceExtents(const Database& db) {
  // Coarse chords: arcs still pass through their quadrant points, which bound them.
  ShapeReader reader(db, std::numeric_limits<double>::infinity());
  Shape all;
  for (const auto& e : db.entities()) {
    if (!inCurrentSpace(db, e) || reader.hidden(e)) continue;
    // The rough box won't do here, as it may be larger than the shape and would widen the result.
    const auto plain = plainExtents(db.type(e), db.tags(e));
    const Extents one = plain ? *plain : reader.shapeExtents(e);
    // Two opposite corners stand for the entity, which is enough for the minimum and maximum taken
    // at the end.
    if (!one.empty) all.points.insert(all.points.end(), {one.min, one.max});
  }
  return extentsOf(all);
}

std::vector<EntityName> entitiesOnThawedLayers(const Database& db) {
  std::unordered_set<std::string> frozen;
  for (const Layer& layer : db.layers())
    if (layer.frozen()) frozen.insert(upperAscii(layer.name));
  std::vector<EntityName> out = db.entities();
  // Names are upper-cased on both sides, so the case of ASCII letters doesn't matter. With no
  // frozen layer the list is returned as it came.
  if (!frozen.empty()) std::erase_if(out, [&](const EntityName& e) { return frozen.contains(upperAscii(db.layerOf(e))); });
  return out;
}

} // namespace cadhost
