/*
 * Turns the start points of the control pairs into pixel units by solving two linear equations per
 * row.
 */
#include "transform/image_points.h"

#include "host/latin1.h"

namespace {
constexpr auto kTraceRow = latin1("\nx:%lf y:%lf B:%lf %lf");
}

void mapToImage(const ImagePlacement& placement, const PointRow* sourcePoints,
                PointRow* imagePoints, int count, bool trace) {
  const PointRow& B = placement.origin;
  const PointRow& U = placement.uVector;
  const PointRow& V = placement.vVector;
  // Must not be zero, as nothing here checks it; pickImage refuses such placements.
  const double det = placementDeterminant(placement);
  for (int k = 1; k <= count; ++k) {
    const double dx = sourcePoints[k].x - B.x;
    const double dy = sourcePoints[k].y - B.y;
    // U (2, 0), V (0, 4) and offset (6, 8) give det 8, x = 24 / 8 = 3 and y = 16 / 8 = 2.
    imagePoints[k].x = (V.y * dx - V.x * dy) / det;
    imagePoints[k].y = (U.x * dy - U.y * dx) / det;
    imagePoints[k].z = 0;
    if (trace) acutPrintf(kTraceRow, dx, dy, imagePoints[k].x, imagePoints[k].y);
  }
}
