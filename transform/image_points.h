// The inverse of a placement's mapping: drawing points into pixel units of the placement.
#pragma once

#include "transform/placement.h"

// Fills x and y (z 0) of rows 1 to count of imagePoints from sourcePoints, by Cramer's rule on
// origin + x * uVector + y * vVector = P. With trace, prints each row's line.
void mapToImage(const ImagePlacement& placement, const PointRow* sourcePoints,
                PointRow* imagePoints, int count, bool trace);
