// A box sure to hold an entity's shape (in plan view), read straight from a few of its tags for
// the common kinds, so that a pick or a window passes over far objects without building their
// shapes. It may be larger than the shape, never smaller.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "cadhost/db/database.h"
#include "cadhost/editor/shape.h"

namespace cadhost {

// Nothing for kinds it does not know and for records it cannot read plainly: those need their
// shape. The box takes a wide polyline's half width in.
std::optional<Rectangle> roughBounds(std::string_view type, std::span<const Tag> tags);

inline bool meets(const Rectangle& a, const Rectangle& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace cadhost
