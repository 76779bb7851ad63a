// The shape of a HATCH: the area inside its boundary paths (islands left out, even-odd), read
// in the plane of its OCS at its elevation.
#include <cmath>
#include <numbers>

#include "cadhost/editor/geometry/curves.h"
#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {
namespace {

// Walks a hatch's fields once with a single cursor and turns each boundary path into a loop of
// points, all gathered into one area. hatchShape reads a path's type, lets polylinePath or
// edgePath append its points in the plane, then moves past the source references and places the
// loop in the world. The readers share the cursor, so each takes the fields in their stored order,
// including those whose values it drops.
constexpr double kDegree = std::numbers::pi / 180;

double real(FieldCursor& c, int code, double fallback = 0) {
  const Field* f = c.take(code);
  return f ? realOf(*f, fallback) : fallback;
}
std::int64_t integer(FieldCursor& c, int code, std::int64_t fallback = 0) {
  const Field* f = c.take(code);
  return f ? integerOf(*f, fallback) : fallback;
}
Vector3 point(FieldCursor& c, int code) {
  const Field* f = c.take(code);
  return f ? pointOf(*f) : Vector3{};
}

// Angles of a clockwise edge are written as 360 minus the angle, start and end swapped.
void counterClockwise(double& start, double& end, bool ccw) {
  if (ccw) return;
  // The old start is kept because the next line overwrites it: a clockwise 300 to 350 becomes 10
  // to 60.
  const double s = start;
  start = 360 - end;
  end = 360 - s;
}

void polylinePath(FieldCursor& c, double chord, Shape::Loop& loop) {
  const bool bulges = integer(c, 72) != 0;
  integer(c, 73); // closed: a boundary always is
  const std::int64_t count = integer(c, 93);
  Shape::Loop corners;
  std::vector<double> bulge;
  // A count larger than the corners present ends at the first field that is not a 10.
  for (std::int64_t i = 0; i < count && c.at(10); ++i) {
    corners.push_back(point(c, 10));
    // One entry per corner, so both vectors share an index; 0 stands for a straight edge.
    bulge.push_back(bulges ? real(c, 42) : 0);
  }
  // Expansion waits until all corners are read, since the last edge needs the first one: three
  // corners give the edges 0-1, 1-2 and 2-0.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (i == 0) loop.push_back(corners[0]);
    appendBulge(loop, corners[i], corners[(i + 1) % corners.size()], bulge[i], chord);
  }
}

void splineEdge(FieldCursor& c, Shape::Loop& loop) {
  const int degree = static_cast<int>(integer(c, 94, 3));
  const bool rational = integer(c, 73) != 0;
  integer(c, 74); // periodic
  const std::int64_t knotCount = integer(c, 95), controlCount = integer(c, 96);
  std::vector<double> knots, weights;
  std::vector<Vector3> control;
  for (std::int64_t i = 0; i < knotCount && c.at(40); ++i) knots.push_back(real(c, 40));
  for (std::int64_t i = 0; i < controlCount && c.at(10); ++i) {
    control.push_back(point(c, 10));
    // A rational spline lacking a 42 gets weight 1, which keeps the weights in step with the
    // control points.
    if (rational || c.at(42)) weights.push_back(real(c, 42, 1));
  }
  std::vector<Vector3> fit;
  if (c.at(97)) {
    const std::int64_t fitCount = integer(c, 97);
    for (std::int64_t i = 0; i < fitCount && c.at(11); ++i) fit.push_back(point(c, 11));
    c.take(12);
    c.take(13);
  }
  // With fewer than two control points the fit points themselves serve as the outline.
  const std::vector<Vector3> points = control.size() >= 2 ? splinePoints(degree, control, knots, weights) : fit;
  loop.insert(loop.end(), points.begin(), points.end());
}

void edgePath(FieldCursor& c, double chord, Shape::Loop& loop) {
  const std::int64_t edges = integer(c, 93);
  for (std::int64_t i = 0; i < edges && c.at(72); ++i) {
    switch (integer(c, 72)) {
    case 1: {
      const Vector3 a = point(c, 10), b = point(c, 11);
      loop.push_back(a);
      loop.push_back(b);
      break;
    }
    case 2: {
      const Vector3 center = point(c, 10);
      const double radius = real(c, 40);
      double start = real(c, 50), end = real(c, 51, 360);
      counterClockwise(start, end, integer(c, 73, 1) != 0);
      // Tested only after all the arc's fields are taken, so a rejected radius still leaves the
      // cursor at the next edge.
      if (radius > 0) appendArc(loop, center, radius, start * kDegree, end * kDegree, chord);
      break;
    }
    case 3: {
      const Vector3 center = point(c, 10), major = point(c, 11);
      const double ratio = real(c, 40, 1);
      double start = real(c, 50), end = real(c, 51, 360);
      counterClockwise(start, end, integer(c, 73, 1) != 0);
      // The angles are angles, not parameters of the ellipse.
      const auto parameter = [&](double degrees) {
        const double a = degrees * kDegree;
        // With ratio 0.5, an angle of 45 degrees becomes a parameter of about 63.4 degrees.
        return std::atan2(std::sin(a) / (ratio != 0 ? ratio : 1), std::cos(a));
      };
      double from = parameter(start), to = parameter(end);
      // atan2 stays within -pi to pi, so 0 to 360 degrees comes out as about 0 to 0; the added
      // turn makes it a full ellipse.
      if (to <= from) to += 2 * std::numbers::pi;
      // The major axis turned a quarter counterclockwise and scaled: (4, 0) with ratio 0.5 gives
      // (0, 2).
      const Vector3 minor{-major.y * ratio, major.x * ratio, 0};
      appendEllipse(loop, center, major, minor, from, to, chord);
      break;
    }
    case 4: splineEdge(c, loop); break;
    // The fields of an unknown edge kind cannot be counted off, so the path ends with the points
    // it has.
    default: return;
    }
  }
}

} // namespace

void hatchShape(ShapeReader& reader, const EntityName&, const EntityFields& f, Shape& shape) {
  FieldCursor c(f.all());
  const Field* paths = c.seek(91);
  if (!paths) return;
  const std::int64_t count = integerOf(*paths);
  const double elevation = f.point(10).z;
  const Placement ocs = objectCoordinateSystem(f.extrusion());
  Shape::Area area;
  for (std::int64_t path = 0; path < count && c.at(92); ++path) {
    const std::int64_t type = integer(c, 92);
    Shape::Loop loop;
    if ((type & 2) != 0) polylinePath(c, reader.chord(), loop);
    else edgePath(c, reader.chord(), loop);
    // The source boundary objects of an associative hatch.
    const std::int64_t sources = integer(c, 97);
    // Passing these leaves the cursor at the 92 of the next path, which the outer loop tests for.
    for (std::int64_t i = 0; i < sources && c.at(330); ++i) c.skip();
    for (Vector3& p : loop) p = ocs.point({p.x, p.y, elevation});
    if (!loop.empty()) area.push_back(std::move(loop));
  }
  if (!area.empty()) shape.areas.push_back(std::move(area));
}

} // namespace cadhost
