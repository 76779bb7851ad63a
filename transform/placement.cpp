/*
 * Turns pixel coordinates into drawing points and tells whether a placement is finite and can be
 * inverted for the way back; the placement itself is only read.
 */
#include "transform/placement.h"

#include <cmath>
#include <initializer_list>

double placementDeterminant(const ImagePlacement& p) {
  return p.uVector.x * p.vVector.y - p.uVector.y * p.vVector.x;
}

bool hasFiniteInverse(const ImagePlacement& p) {
  const double det = placementDeterminant(p);
  if (det == 0 || !std::isfinite(det)) return false;
  // With U (1, 0) and V (0, 1e-310) the determinant is 1e-310, not zero, yet 1 / 1e-310 overflows.
  for (const double entry : {p.uVector.x, p.uVector.y, p.vVector.x, p.vVector.y})
    if (!std::isfinite(entry / det)) return false;
  return true;
}

PointRow mapToDrawing(const ImagePlacement& p, double x, double y) {
  return {p.origin.x + x * p.uVector.x + y * p.vVector.x,
          p.origin.y + x * p.uVector.y + y * p.vVector.y, 0};
}

bool isFinitePlacement(const ImagePlacement& p) {
  for (const PointRow* v : {&p.origin, &p.uVector, &p.vVector})
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) return false;
  return true;
}
