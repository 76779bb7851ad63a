// The geometry of one entity in world coordinates, reduced to what picking needs: points,
// polylines (curves as chords), filled areas and infinite lines. Tests run in plan view (x, y).
#pragma once

#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/geometry.h"

namespace cadhost {

struct Shape {
  using Loop = std::vector<Vector3>;
  // A filled area: its loops count even-odd (a hatch with islands); a point on a loop also hits.
  using Area = std::vector<Loop>;
  struct Line {
    Vector3 origin, direction;
    bool bothWays = false; // XLINE; a RAY goes from its origin only
  };

  std::vector<Vector3> points;
  std::vector<Loop> paths; // open polylines; a closed one repeats its first vertex
  std::vector<Area> areas;
  std::vector<Line> lines; // have no extents: a window never holds them whole
  double halfWidth = 0;    // wide polylines: a pick this near beside a path hits it too

  bool empty() const { return points.empty() && paths.empty() && areas.empty() && lines.empty(); }
  void add(const Shape& other, const Placement& placement);
};

struct Rectangle {
  double minX, minY, maxX, maxY;
};

// How far the point is from the segment a b (plan view).
double segmentDistance(double x, double y, const Vector3& a, const Vector3& b);
// Points and vertices of paths and areas, and one for each line.
std::size_t vertexCount(const Shape& shape);
// Over points, paths and areas; lines are left out.
Extents extentsOf(const Shape& shape);
// How far the point is from the geometry: 0 inside an area or within a wide path's width,
// infinite for an empty shape.
double distanceTo(const Shape& shape, double x, double y);
// The whole geometry inside the rectangle (nothing of it infinite).
bool insideRectangle(const Shape& shape, const Rectangle& r);
// Some of the geometry inside the rectangle or crossing its edge, or the rectangle inside an area.
bool meetsRectangle(const Shape& shape, const Rectangle& r);

} // namespace cadhost
