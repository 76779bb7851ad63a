// Small vector algebra for entity geometry: points, the object coordinate system of DXF and
// affine placements (block references).
#pragma once

#include <cmath>

#include "cadhost/db/database.h"

namespace cadhost {

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(const Vector3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(const Vector3& a) { return std::sqrt(dot(a, a)); }
// The unit vector along a; a itself when it has no length.
inline Vector3 unit(const Vector3& a) {
  const double n = norm(a);
  return n > 0 ? a * (1 / n) : a;
}

// p' = origin + x ax + y ay + z az.
struct Placement {
  Vector3 origin{};
  Vector3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};

  Vector3 point(const Vector3& p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
  Vector3 vector(const Vector3& v) const { return ax * v.x + ay * v.y + az * v.z; }
  // This placement applied after inner.
  Placement after(const Placement& inner) const {
    return {point(inner.origin), vector(inner.ax), vector(inner.ay), vector(inner.az)};
  }
};

// The object coordinate system of an extrusion direction (the arbitrary axis algorithm of DXF):
// OCS coordinates into world coordinates. A null direction counts as the world's z axis.
Placement objectCoordinateSystem(const Vector3& extrusion);

} // namespace cadhost
