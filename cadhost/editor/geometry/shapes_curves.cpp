// Shapes of lines, curves and points: LINE, POINT, RAY, XLINE, CIRCLE, ARC, ELLIPSE, SPLINE,
// HELIX, SOLID, TRACE, 3DFACE, LEADER, MLINE, SECTIONOBJECT, the box of a MESH's vertices or an
// OLE2FRAME, the insertion point of the rest.
#include <algorithm>
#include <cmath>
#include <span>
#include <numbers>

#include "cadhost/dxf/numbers.h"
#include "cadhost/editor/geometry/curves.h"
#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

Shape::Loop inWorld(const Placement& ocs, Shape::Loop loop) {
  for (Vector3& p : loop) p = ocs.point(p);
  return loop;
}

void addArc(ShapeReader& reader, const EntityFields& f, double start, double end, Shape& shape) {
  const double radius = f.real(40);
  if (!(radius > 0) || !std::isfinite(radius)) return;
  Shape::Loop points;
  appendArc(points, f.point(10), radius, start, end, reader.chord());
  shape.paths.push_back(inWorld(objectCoordinateSystem(f.extrusion()), std::move(points)));
}

} // namespace

void lineShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  shape.paths.push_back({f.point(10), f.point(11)});
}

void pointShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  shape.points.push_back(f.point(10));
}

void rayShape(ShapeReader& reader, const EntityName& entity, const EntityFields& f, Shape& shape) {
  shape.lines.push_back({f.point(10), f.point(11, {1, 0, 0}), reader.database().type(entity) == "XLINE"});
}

void circleShape(ShapeReader& reader, const EntityName&, const EntityFields& f, Shape& shape) {
  addArc(reader, f, 0, 2 * std::numbers::pi, shape);
}

void arcShape(ShapeReader& reader, const EntityName&, const EntityFields& f, Shape& shape) {
  addArc(reader, f, f.real(50) * kDegree, f.real(51, 360) * kDegree, shape);
}

void ellipseShape(ShapeReader& reader, const EntityName&, const EntityFields& f, Shape& shape) {
  const Vector3 major = f.point(11);
  const Vector3 minor = cross(unit(f.extrusion()), major) * f.real(40, 1);
  double start = f.real(41, 0), end = f.real(42, 2 * std::numbers::pi);
  if (end <= start) end += 2 * std::numbers::pi;
  Shape::Loop points;
  appendEllipse(points, f.point(10), major, minor, start, end, reader.chord());
  if (!points.empty()) shape.paths.push_back(std::move(points));
}

void splineShape(ShapeReader& reader, const EntityName& entity, const EntityFields&, Shape& shape) {
  // A HELIX is a spline followed by its axis, radius and turns under codes of the spline's own:
  // the curve is read from the fields before them.
  const std::span<const Tag> tags = reader.database().tags(entity);
  const auto helix =
      std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 100 && t.value() == "AcDbHelix"; });
  const std::span<const Tag> own = tags.first(static_cast<std::size_t>(helix - tags.begin()));
  const EntityFields f(reader.database(), entity, own);
  std::vector<double> knots, weights;
  for (const Tag& t : own) {
    if (t.code == 40) knots.push_back(parseReal(t.value()).value_or(0));
    if (t.code == 41) weights.push_back(parseReal(t.value()).value_or(0));
  }
  const std::vector<Vector3> control = f.points(10);
  Shape::Loop points;
  if (control.size() >= 2) {
    points = splinePoints(static_cast<int>(f.integer(71, 3)), control, knots, weights);
  } else {
    const Vector3 start = f.point(12), end = f.point(13);
    points = fitPointCurve(f.points(11), f.has(12) ? &start : nullptr, f.has(13) ? &end : nullptr);
  }
  if (points.empty()) points = control;
  if (!points.empty()) shape.paths.push_back(std::move(points));
}

void solidShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  // The corners go 1, 2, 4, 3 round the outline; without a fourth it is a triangle.
  const Vector3 third = f.point(12);
  shape.areas.push_back(
      {inWorld(objectCoordinateSystem(f.extrusion()), {f.point(10), f.point(11), f.point(13, third), third})});
}

void faceShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  const Vector3 first = f.point(10), third = f.point(12);
  shape.paths.push_back({first, f.point(11), third, f.point(13, third), first});
}

void leaderShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  Shape::Loop vertices = f.points(10);
  // A spline path is the curve through its vertices.
  if (f.integer(72) == 1 && vertices.size() > 2) vertices = fitPointCurve(vertices, nullptr, nullptr);
  if (!vertices.empty()) shape.paths.push_back(std::move(vertices));
}

void mlineShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  // Each element runs through the vertices, moved along the miter by its first parameter.
  constexpr std::int64_t kClosed = 2;
  const auto elements = static_cast<std::size_t>(std::clamp<std::int64_t>(f.integer(73), 0, 1024));
  std::vector<Shape::Loop> lines(std::max<std::size_t>(elements, 1));
  Vector3 vertex, miter;
  std::size_t next = 0, current = 0; // elements at this vertex
  bool atVertex = false, awaitingOffset = false;
  for (const Field& field : f.all()) {
    if (field.code == 11) {
      vertex = pointOf(field);
      atVertex = true;
      next = 0;
      awaitingOffset = false;
      if (elements == 0) lines[0].push_back(vertex);
    } else if (field.code == 13 && atVertex) {
      miter = pointOf(field);
    } else if (field.code == 74 && atVertex) {
      current = next++;
      awaitingOffset = current < elements && integerOf(field) > 0;
      if (current < elements && integerOf(field) <= 0) lines[current].push_back(vertex);
    } else if (field.code == 41 && awaitingOffset) {
      lines[current].push_back(vertex + miter * realOf(field));
      awaitingOffset = false;
    }
  }
  const bool closed = (f.integer(71) & kClosed) != 0;
  for (Shape::Loop& line : lines) {
    if (line.empty()) continue;
    if (closed && line.size() > 2) line.push_back(line.front());
    shape.paths.push_back(std::move(line));
  }
}

void sectionShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  // In plan the section plane is the line through its vertices, the back line behind it.
  for (const int code : {11, 12}) {
    Shape::Loop line = f.points(code);
    if (!line.empty()) shape.paths.push_back(std::move(line));
  }
}

void vertexBoxShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  Shape vertices;
  vertices.points = f.points(10);
  addBox(shape, extentsOf(vertices));
}

void frameShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  Shape corners;
  corners.points = {f.point(10), f.point(11)}; // upper left, lower right
  addBox(shape, extentsOf(corners));
}

void markerShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  shape.points.push_back(f.point(10));
}

} // namespace cadhost
