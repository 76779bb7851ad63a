// Plain facts about a placement, free of any host call.
#pragma once

#include "transform/transform_state.h"

// U.x * V.y - U.y * V.x: zero when the pixel vectors are parallel.
double placementDeterminant(const ImagePlacement& placement);

// True when the pixel vectors can be inverted: the determinant is not zero and dividing by it
// overflows nowhere (a vector of almost no length makes every image coordinate infinite).
bool hasFiniteInverse(const ImagePlacement& placement);

// The drawing point origin + x * uVector + y * vVector, with z 0.
PointRow mapToDrawing(const ImagePlacement& placement, double x, double y);

// True when the x and y members of origin, uVector and vVector are all finite.
bool isFinitePlacement(const ImagePlacement& placement);
