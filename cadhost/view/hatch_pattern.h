// The pattern of a HATCH as the view draws it: its own definition lines, placed in the world.
#pragma once

#include <vector>

#include "cadhost/db/entity_fields.h"
#include "cadhost/editor/geometry/geometry.h"

namespace cadhost::view {

// One family of parallel lines: the one through base along direction (a unit vector), and its
// copies moved by whole multiples of offset. Dashes are lengths in drawing units along the
// line from base: positive drawn, negative a gap, zero a dot; none is a continuous line.
struct PatternLine {
  Vector3 base, direction, offset;
  std::vector<double> dashes;
};

// The definition lines of a pattern hatch (53, 43, 44, 45, 46, 79, 49 after its 78), which the
// file holds already turned and scaled, taken from the hatch's plane into the world and then
// through at. None for a solid fill, or where a line is unusable (parallel copies that coincide).
std::vector<PatternLine> hatchPatternLines(const EntityFields& hatch, const Placement& at);

} // namespace cadhost::view
