// Least-squares fits from image coordinates (pixel units) to drawing coordinates, written into a
// placement. Each builds its normal equations in one pass over rows 1 to pairCount and allocates
// nothing.
#pragma once

#include "transform/transform_state.h"

// Gauss-Jordan inversion of the m x m row-major matrix (m from 1 to 5) in place, without
// pivoting. Returns false and stops when a pivot is not finite or at most 1e-12 times its row's
// original diagonal entry in magnitude (the matrix then holds partial results).
bool invertInPlace(double* matrix, int m);

// Each solver writes the x and y members of origin, uVector and vVector of placement and returns
// true. It returns false and leaves placement untouched when a table or the placement is absent,
// when the normal matrix is singular (too few or badly spread pairs), or when the fit would not be
// finite.
bool solveHelmert(const PointRow* imagePoints, const PointRow* targetPoints,
                  ImagePlacement* placement, int pairCount);
bool solveAffine(const PointRow* imagePoints, const PointRow* targetPoints,
                 ImagePlacement* placement, int pairCount);
// Seeded by solveAffine, then exactly five Gauss-Newton iterations.
bool solveScaledXY(const PointRow* imagePoints, const PointRow* targetPoints,
                   ImagePlacement* placement, int pairCount);
