// Curves as chains of chords: arcs, bulged polyline segments, ellipses and B-splines.
#pragma once

#include <span>
#include <vector>

#include "cadhost/db/database.h"

namespace cadhost {

// A chord leaves the curve by at most chord drawing units; 0 asks for a thousandth of the radius.
// Arcs run counter-clockwise from start to end (radians) in the x-y plane at the center's z and
// pass through the quadrant points, so that their extents come out exact.
void appendArc(std::vector<Vector3>& out, const Vector3& center, double radius, double start, double end,
               double chord);
// The arc of a polyline segment with this bulge from a to b (both in its plane), without a itself.
void appendBulge(std::vector<Vector3>& out, const Vector3& a, const Vector3& b, double bulge, double chord);
// center + major cos t + minor sin t for t from start to end (radians, end above start).
void appendEllipse(std::vector<Vector3>& out, const Vector3& center, const Vector3& major, const Vector3& minor,
                   double start, double end, double chord);
// A (rational) B-spline of the degree over its control points. Knots that do not fit the count of
// control points are replaced by clamped uniform ones; weights that do not fit count as 1.
std::vector<Vector3> splinePoints(int degree, std::span<const Vector3> control, std::span<const double> knots,
                                  std::span<const double> weights);

// The cubic curve through fit points as CAD programs draw a spline given by them: global
// interpolation with chord-length parameters and end tangents (given, or estimated from the first
// and last three points). Very long lists become the polyline through the points.
std::vector<Vector3> fitPointCurve(std::span<const Vector3> fit, const Vector3* startTangent, const Vector3* endTangent);

} // namespace cadhost
