// A box sure to hold an entity's shape (in plan view), read straight from a few of its tags for
// the common kinds, so that a pick or a window passes over far objects without building their
// shapes. It may be larger than the shape, never smaller.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/shape.h"

namespace cadhost {

// Nothing for kinds it does not know, for invisible objects and for records it cannot read
// plainly: those need their shape. A box comes only for a shape that is not empty (so a window
// around the box holds the object whole); it takes a wide polyline's width in.
std::optional<Rectangle> roughBounds(std::string_view type, std::span<const Tag> tags);

// The extents of a LINE, POINT or CIRCLE (in the plane of the world) from its tags, the same as
// those of its shape; nothing for the rest.
std::optional<Extents> plainExtents(std::string_view type, std::span<const Tag> tags);

inline bool meets(const Rectangle& a, const Rectangle& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}
inline bool within(const Rectangle& inner, const Rectangle& outer) {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

} // namespace cadhost
