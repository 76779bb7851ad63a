/*
 * Reads a hatch's fields in order, building one line family per angle field and moving each into
 * the world. A family is placed only at the next angle or after the loop, because its base, offset
 * and dashes follow its angle. One that cannot be placed is dropped, so the result may be empty.
 */
#include "cadhost/view/hatch_pattern.h"

#include <cmath>
#include <numbers>

namespace cadhost::view {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr std::size_t kMostDashes = 64; // per line; more is a damaged record

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The line family in the world, or false when it has no width between its copies there.
bool place(PatternLine& line, double angle, const Placement& plane, const Placement& at) {
  // Not yet a unit vector: its length is how much the placements stretch this direction, so at a
  // stretch of 2 a dash of 0.5 becomes 1.
  const Vector3 along = at.vector(plane.vector({std::cos(angle), std::sin(angle), 0}));
  const double stretch = norm(along);
  line.offset = at.vector(plane.vector(line.offset));
  line.base = at.point(plane.point(line.base));
  if (!(stretch > 0) || !finite(along) || !finite(line.offset) || !finite(line.base)) return false;
  line.direction = along * (1 / stretch);
  for (double& dash : line.dashes) dash *= stretch;
  // The copies' distance across the line, in the drawing's plane.
  const double across = line.offset.x * -line.direction.y + line.offset.y * line.direction.x;
  // The limit grows with the offset's length. A direction of (1, 0) with offset (5, 0) gives 0 and
  // is refused; with (3, 4) it gives 4.
  return std::isfinite(across) && std::abs(across) > 1e-12 * std::max(1.0, norm(line.offset));
}

} // namespace

std::vector<PatternLine> hatchPatternLines(const EntityFields& hatch, const Placement& at) {
  std::vector<PatternLine> out;
  if ((hatch.integer(70) & 1) != 0) return out; // solid
  const Placement plane = objectCoordinateSystem(hatch.extrusion());
  const double elevation = hatch.point(10).z;
  bool inPattern = false, usable = false;
  double angle = 0;
  const auto finish = [&] {
    if (usable && place(out.back(), angle, plane, at)) return;
    if (!out.empty()) out.pop_back();
  };
  for (const Field& field : hatch.all()) {
    if (field.code == 78) {
      inPattern = true;
      continue;
    }
    if (!inPattern) continue;
    if (field.code == 53) {
      if (!out.empty()) finish();
      out.emplace_back();
      // 43 and 44 give only x and y, so the height in the hatch's plane is set here.
      out.back().base.z = elevation;
      angle = realOf(field) * kDegree;
      usable = std::isfinite(angle);
      continue;
    }
    if (out.empty()) continue;
    PatternLine& line = out.back();
    switch (field.code) {
    case 43: line.base.x = realOf(field); break;
    case 44: line.base.y = realOf(field); break;
    case 45: line.offset.x = realOf(field); break;
    case 46: line.offset.y = realOf(field); break;
    case 49:
      // One surplus or non-finite dash discards the whole family, since usable stays false until
      // the next 53.
      if (line.dashes.size() < kMostDashes && std::isfinite(realOf(field))) line.dashes.push_back(realOf(field));
      else usable = false;
      break;
    default: break;
    }
    if (field.code == 47 || field.code == 98 || field.code == 450) inPattern = false; // what follows the lines
  }
  if (!out.empty()) finish();
  return out;
}

} // namespace cadhost::view
