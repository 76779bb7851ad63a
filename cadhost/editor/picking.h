// Which objects a pick point, a window or a crossing hits, in the current space.
#pragma once

#include <optional>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/input_parser.h"

namespace cadhost {

// The topmost (newest) entity of the current space within tolerance of the point: a LINE, ARC or
// CIRCLE near its curve, an IMAGE inside its parallelogram or near its frame, a TEXT near its
// insertion point or inside its box, other entities inside their extents.
std::optional<EntityName> pickEntity(const Database& db, const Point3& point, double tolerance);

// Entities of the current space wholly inside the rectangle of the two corners (window) or inside
// or crossing it (crossing), in database order.
std::vector<EntityName> windowSelection(const Database& db, const Point3& corner1, const Point3& corner2,
                                        bool crossing);

// Model space is the current space: paper-space objects are out of reach of picks and windows.
bool inCurrentSpace(const Database& db, const EntityName& entity);

} // namespace cadhost
