// Which objects a pick point, a window or a crossing hits, in the current space.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/shape.h"
#include "cadhost/editor/input/input_parser.h"

namespace cadhost {

// The entity of the current space nearest the point, within tolerance: near a line or curve,
// inside a filled area (image, solid, hatch, the box of a text: distance 0), near a point; a
// block reference by what its block draws. Among objects at the same distance the newest wins.
// Invisible objects and those on frozen layers or layers that are off are not seen.
std::optional<EntityName> pickEntity(const Database& db, const Point3& point, double tolerance);

// The default pick tolerance at a point: a 250th of the side of the smallest square centred on
// the point that holds a whole object with a size, about a pick box's share of a view zoomed to
// what lies there; at most `most`, which it also is when no object has a size.
double neighbourhoodTolerance(const Database& db, const Point3& point, double most);
// That tolerance from the reach: the half side of the smallest such square.
inline double toleranceForReach(double reach, double most) { return std::min(most, 2 * reach / 250); }

// The rectangle a window's two corners span, whichever way it was dragged.
inline Rectangle windowRectangle(const Point3& a, const Point3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Entities of the current space wholly inside the rectangle of the two corners (window) or inside
// or crossing it (crossing), in database order, as pickEntity sees them. A window never holds a
// RAY or XLINE whole; a crossing takes them where they pass.
std::vector<EntityName> windowSelection(const Database& db, const Point3& corner1, const Point3& corner2,
                                        bool crossing);

// Every graphical entity of every space but those on frozen layers, in database order: "ALL".
std::vector<EntityName> entitiesOnThawedLayers(const Database& db);

// The extents of what picks and windows see in the current space, worked out from every entity;
// the spatial index keeps their plan view up to date (SpatialIndex::visibleExtents).
Extents currentSpaceExtents(const Database& db);

// The same answers found by walking every entity and building what may be near: what the
// spatial index must agree with.
std::optional<EntityName> pickEntityByWalk(const Database& db, const Point3& point, double tolerance);
double neighbourhoodToleranceByWalk(const Database& db, const Point3& point, double most);
std::vector<EntityName> windowSelectionByWalk(const Database& db, const Point3& corner1, const Point3& corner2,
                                              bool crossing);

// Model space is the current space: paper-space objects are out of reach of picks and windows.
bool inCurrentSpace(const Database& db, const EntityName& entity);

} // namespace cadhost
