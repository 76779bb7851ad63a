// Least-squares fits from image coordinates (pixel units) to drawing coordinates, written into a
// placement. Each reduces both sides to their centroids, builds its normal equations in passes over
// rows 1 to pairCount and allocates nothing.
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
// Two scales and one rotation; the V scale may be negative (a mirrored image). Seeded by the
// affine fit, then damped Newton or Gauss-Newton steps that lower the sum of squares every time,
// to convergence (at most 100 steps).
bool solveScaledXY(const PointRow* imagePoints, const PointRow* targetPoints,
                   ImagePlacement* placement, int pairCount);
