#include "cadhost/editor/geometry/geometry.h"

namespace cadhost {

Placement objectCoordinateSystem(const Vector3& extrusion) {
  if (extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0) return {}; // the usual case
  Vector3 az = unit(extrusion);
  if (norm(az) == 0) az = {0, 0, 1};
  // Near the world's z axis the x axis comes from the world's y axis, else from its z axis.
  constexpr double kNear = 1.0 / 64;
  const Vector3 ax = std::abs(az.x) < kNear && std::abs(az.y) < kNear ? unit(cross({0, 1, 0}, az))
                                                                      : unit(cross({0, 0, 1}, az));
  return {{0, 0, 0}, ax, unit(cross(az, ax)), az};
}

} // namespace cadhost
