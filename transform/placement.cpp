#include "transform/placement.h"

#include <cmath>
#include <initializer_list>

double placementDeterminant(const ImagePlacement& p) {
  return p.uVector.x * p.vVector.y - p.uVector.y * p.vVector.x;
}

bool isFinitePlacement(const ImagePlacement& p) {
  for (const PointRow* v : {&p.origin, &p.uVector, &p.vVector})
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) return false;
  return true;
}
