// Picks, windows and the default pick tolerance, asking the spatial index which entities may
// be near and testing only those, in database order, as walking every entity would.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cadhost/editor/geometry/entity_shapes.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/geometry/rough_bounds.h"
#include "cadhost/editor/spatial/entity_box.h"
#include "cadhost/editor/spatial/spatial_index.h"

namespace cadhost {
namespace {

// Later entities first (or last): the order in which a walk of the drawing meets them.
void inDatabaseOrder(const Database& db, std::vector<EntityName>& entities, bool newestFirst) {
  std::vector<std::pair<std::uint64_t, EntityName>> keyed;
  keyed.reserve(entities.size());
  for (const EntityName& e : entities) keyed.emplace_back(db.orderKey(e), e);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return newestFirst ? a.first > b.first : a.first < b.first;
  });
  for (std::size_t k = 0; k < keyed.size(); ++k) entities[k] = keyed[k].second;
}

Rectangle squareAround(const Point3& p, double half) { return {p.x - half, p.y - half, p.x + half, p.y + half}; }

} // namespace

std::optional<EntityName> pickEntity(const Database& db, const Point3& point, double tolerance) {
  SpatialIndex& index = spatialIndex(db);
  std::vector<EntityName> near = index.meeting(squareAround(point, tolerance));
  inDatabaseOrder(db, near, true);
  ShapeReader reader(db, tolerance / 4);
  std::optional<EntityName> best;
  double nearest = tolerance;
  // Newest first: an older object takes the pick only by being strictly nearer.
  for (const EntityName& e : near) {
    const Rectangle around = squareAround(point, nearest);
    if (reader.hidden(e)) continue;
    if (const auto box = roughBounds(db.type(e), db.tags(e)); box && !meets(*box, around)) continue;
    const double distance = reader.distanceOf(e, point.x, point.y);
    if (distance > nearest || (best && distance == nearest)) continue;
    best = e;
    nearest = distance;
    if (nearest == 0) break; // nothing older can be nearer
  }
  return best;
}

double neighbourhoodTolerance(const Database& db, const Point3& point, double most) {
  SpatialIndex& index = spatialIndex(db);
  ShapeReader reader(db, std::numeric_limits<double>::infinity());
  reader.outlineReferences();
  // The smallest square round the point that holds a whole object of some size: squares of
  // doubling size are searched until one holds such an object, which lies in every larger one.
  const double farthest = most * 250 / 2;
  if (!(farthest > 0) || !std::isfinite(farthest)) return neighbourhoodToleranceByWalk(db, point, most);
  double reach = std::numeric_limits<double>::infinity();
  for (double half = farthest / 4096;; half *= 2) {
    half = std::min(half, farthest);
    for (const EntityName& e : index.meeting(squareAround(point, half))) {
      if (reader.hidden(e)) continue;
      Rectangle box;
      if (const auto rough = roughBounds(db.type(e), db.tags(e))) {
        box = *rough;
      } else {
        const Extents one = reader.shapeExtents(e);
        if (one.empty) continue;
        box = {one.min.x, one.min.y, one.max.x, one.max.y};
      }
      const double scale =
          std::max({1.0, std::abs(box.minX), std::abs(box.minY), std::abs(box.maxX), std::abs(box.maxY)});
      if (std::max(box.maxX - box.minX, box.maxY - box.minY) <= 1e-6 * scale) continue;
      reach = std::min(reach, std::max({std::abs(box.minX - point.x), std::abs(box.maxX - point.x),
                                        std::abs(box.minY - point.y), std::abs(box.maxY - point.y)}));
    }
    if (reach <= half || half >= farthest) break;
  }
  if (!std::isfinite(reach)) return most;
  return toleranceForReach(reach, most);
}

std::vector<EntityName> windowSelection(const Database& db, const Point3& corner1, const Point3& corner2,
                                        bool crossing) {
  const Rectangle r = windowRectangle(corner1, corner2);
  SpatialIndex& index = spatialIndex(db);
  std::vector<EntityName> candidates = index.meeting(r);
  inDatabaseOrder(db, candidates, false);
  // Chords as fine as a ten-thousandth of the window.
  ShapeReader reader(db, std::max(r.maxX - r.minX, r.maxY - r.minY) * 1e-4);
  std::vector<EntityName> found;
  for (const EntityName& e : candidates) {
    if (reader.hidden(e)) continue;
    // A box inside the window holds a shape that is not empty: the object is inside.
    if (const auto box = index.boxOf(e); box && within(*box, r)) {
      found.push_back(e);
      continue;
    }
    if (const auto rough = roughBounds(db.type(e), db.tags(e))) {
      if (!meets(*rough, r)) continue;
      if (within(*rough, r)) {
        found.push_back(e);
        continue;
      }
    }
    const Shape shape = reader.shapeOf(e);
    if (insideRectangle(shape, r) || (crossing && meetsRectangle(shape, r))) found.push_back(e);
  }
  return found;
}

} // namespace cadhost
