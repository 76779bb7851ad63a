/*
 * Measures and tests shapes in plan view: distance to a point, lying inside a rectangle, meeting
 * one; it also merges shapes and finds their extents. The tests rest on two walkers, one over
 * edges and one over vertices, whose visitor returns true to stop the walk; callers that need
 * every element return false throughout. Infinite lines have no vertices or edges, so each
 * function that deals with them does so in a step of its own.
 */
#include "cadhost/editor/geometry/shape.h"

#include <algorithm>
#include <limits>

namespace cadhost {
namespace {

// The border counts as inside.
bool inside(const Rectangle& r, double x, double y) { return x >= r.minX && x <= r.maxX && y >= r.minY && y <= r.maxY; }

// Whether the part t0 <= t <= t1 of the line (x0 + t dx, y0 + t dy) meets the rectangle.
bool clippedMeets(double x0, double y0, double dx, double dy, double t0, double t1, const Rectangle& r) {
  // Each call narrows t0..t1, shared by all four, to the part on the inner side of one border. For
  // (0, 0) to (10, 0) and a rectangle with x from 2 to 4 and y from -1 to 1, the x borders leave t
  // from 0.2 to 0.4 and the y borders change nothing, so it meets.
  const auto clip = [&](double p, double q) { // keeps the part where p t <= q
    // The line runs parallel to this border, so it is on the inner side for every t or for none;
    // running along the border itself counts as inside.
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  return clip(-dx, x0 - r.minX) && clip(dx, r.maxX - x0) && clip(-dy, y0 - r.minY) && clip(dy, r.maxY - y0) &&
         t0 <= t1;
}

bool segmentMeets(const Vector3& a, const Vector3& b, const Rectangle& r) {
  // With a equal to b each clip has p == 0, and this becomes a test of whether the point is in the
  // rectangle.
  return clippedMeets(a.x, a.y, b.x - a.x, b.y - a.y, 0, 1, r);
}

// Even-odd over every loop of the area.
bool insideArea(const Shape::Area& area, double x, double y) {
  // Counts the edges crossed going from the point towards larger x; an odd count is inside. In a
  // square from 0 to 4, the point (1, 2) crosses just the edge at x = 4. An empty loop is
  // harmless: its j wraps round, but the body doesn't run.
  bool in = false;
  for (const Shape::Loop& loop : area)
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
      const Vector3& a = loop[i];
      const Vector3& b = loop[j];
      // Comparing with > on both ends counts a vertex at exactly this height once where the
      // outline passes through it. It also skips level edges, which would divide by zero.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
  return in;
}

// Each edge of a path, or of a loop with its closing edge.
template <typename Visit>
bool anyEdge(const Shape::Loop& loop, bool closed, Visit visit) {
  // A lone vertex is visited as an edge without length, so it can still be hit or measured.
  if (loop.size() == 1) return visit(loop[0], loop[0]);
  for (std::size_t i = 1; i < loop.size(); ++i)
    if (visit(loop[i - 1], loop[i])) return true;
  // With two vertices the closing edge would be the same edge again.
  return closed && loop.size() > 2 && visit(loop.back(), loop.front());
}

// The corners of a wide path's segments, each offset by the half width to both sides.
template <typename Visit>
bool anyWideCorner(const Shape::Loop& path, double halfWidth, Visit visit) {
  // The second condition lets a single vertex through once; writing i + 1 < size() rather than
  // subtracting keeps an empty path from wrapping round.
  for (std::size_t i = 0; i + 1 < path.size() || (i == 0 && path.size() == 1); ++i) {
    const Vector3& a = path[i];
    const Vector3& b = path[std::min(i + 1, path.size() - 1)];
    // The side offset is the segment's direction turned a quarter and scaled to the half width.
    // From (0, 0) to (10, 0) with half width 1 it is (0, 1), which gives the corners (0, 1), (0,
    // -1), (10, 1) and (10, -1).
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    // A segment without length (or a single vertex) is a square of the width.
    const Vector3 side = length > 0 ? Vector3{-dy / length * halfWidth, dx / length * halfWidth, 0}
                                    : Vector3{halfWidth, halfWidth, 0};
    const Vector3 along = length > 0 ? Vector3{} : Vector3{halfWidth, -halfWidth, 0};
    for (const Vector3& p : {a + side, a - side, b + side + along, b - side - along})
      if (visit(p)) return true;
  }
  return false;
}

// Returns true as soon as the visitor does. A wide path gives its offset corners in place of its
// own vertices, which lie between them.
template <typename Visit>
bool anyVertex(const Shape& shape, Visit visit) {
  for (const Vector3& p : shape.points)
    if (visit(p)) return true;
  for (const auto& path : shape.paths) {
    if (shape.halfWidth > 0) {
      if (anyWideCorner(path, shape.halfWidth, visit)) return true;
      continue;
    }
    for (const Vector3& p : path)
      if (visit(p)) return true;
  }
  for (const auto& area : shape.areas)
    for (const auto& loop : area)
      for (const Vector3& p : loop)
        if (visit(p)) return true;
  return false;
}

} // namespace

double segmentDistance(double px, double py, const Vector3& a, const Vector3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // Projects the point on the segment's line, and the clamp then holds it to the ends. For (5, 3)
  // and the segment (0, 0) to (4, 0), t = 20 / 16 = 1.25 becomes 1, so the distance is to (4, 0),
  // about 3.16. Without length, t = 0 measures to a.
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + dx * t), py - (a.y + dy * t));
}

// The other shape must not be this one, because these lists grow while the other's are being read.
void Shape::add(const Shape& other, const Placement& placement) {
  const auto moved = [&](const Loop& loop) {
    Loop out;
    out.reserve(loop.size());
    for (const Vector3& p : loop) out.push_back(placement.point(p));
    return out;
  };
  for (const Vector3& p : other.points) points.push_back(placement.point(p));
  for (const Loop& path : other.paths) paths.push_back(moved(path));
  for (const Area& area : other.areas) {
    Area out;
    for (const Loop& loop : area) out.push_back(moved(loop));
    areas.push_back(std::move(out));
  }
  // A direction goes through vector(), which leaves out the placement's origin; point() would
  // shift it.
  for (const Line& line : other.lines)
    lines.push_back({placement.point(line.origin), placement.vector(line.direction), line.bothWays});
  halfWidth = std::max(halfWidth, other.halfWidth);
}

std::size_t vertexCount(const Shape& shape) {
  std::size_t n = shape.points.size() + shape.lines.size();
  for (const auto& path : shape.paths) n += path.size();
  for (const auto& area : shape.areas)
    for (const auto& loop : area) n += loop.size();
  return n;
}

Extents extentsOf(const Shape& shape) {
  Extents e;
  // Stays empty for a shape that has nothing but infinite lines.
  anyVertex(shape, [&](const Vector3& p) {
    if (e.empty) {
      e.min = e.max = p;
      e.empty = false;
    } else {
      e.min = {std::min(e.min.x, p.x), std::min(e.min.y, p.y), std::min(e.min.z, p.z)};
      e.max = {std::max(e.max.x, p.x), std::max(e.max.y, p.y), std::max(e.max.z, p.z)};
    }
    return false;
  });
  return e;
}

double distanceTo(const Shape& shape, double x, double y) {
  double nearest = std::numeric_limits<double>::infinity();
  // Within a wide path the distance less the half width is negative: 0.5 from the middle with half
  // width 2 gives -1.5, which counts as 0.
  const auto closer = [&](double d) { nearest = std::min(nearest, std::max(d, 0.0)); };
  for (const Vector3& p : shape.points) closer(segmentDistance(x, y, p, p));
  for (const auto& path : shape.paths)
    anyEdge(path, false, [&](const Vector3& a, const Vector3& b) {
      closer(segmentDistance(x, y, a, b) - shape.halfWidth);
      return false;
    });
  for (const auto& area : shape.areas) {
    // Nothing can be nearer than 0, so the rest is skipped. Outside the area its edges give the
    // distance.
    if (insideArea(area, x, y)) return 0;
    for (const auto& loop : area)
      anyEdge(loop, true, [&](const Vector3& a, const Vector3& b) {
        closer(segmentDistance(x, y, a, b));
        return false;
      });
  }
  for (const Shape::Line& line : shape.lines) {
    const double dx = line.direction.x, dy = line.direction.y;
    const double len2 = dx * dx + dy * dy;
    // Dividing by the squared length means the direction needn't be a unit vector. There is no
    // upper limit on t, and a ray is held at its origin from below.
    double t = len2 > 0 ? ((x - line.origin.x) * dx + (y - line.origin.y) * dy) / len2 : 0;
    if (!line.bothWays) t = std::max(t, 0.0);
    closer(std::hypot(x - (line.origin.x + t * dx), y - (line.origin.y + t * dy)));
  }
  return nearest;
}

bool insideRectangle(const Shape& shape, const Rectangle& r) {
  // An empty shape has to be refused here: with no vertex to fail the test below, it would pass as
  // inside.
  if (!shape.lines.empty() || shape.empty()) return false;
  // Vertices are enough, since a rectangle holding both ends of an edge holds the whole edge.
  return !anyVertex(shape, [&](const Vector3& p) { return !inside(r, p.x, p.y); });
}

bool meetsRectangle(const Shape& shape, const Rectangle& r) {
  const auto meets = [&](const Vector3& a, const Vector3& b) { return segmentMeets(a, b, r); };
  // A wide path reaches the rectangle when its middle line reaches one grown by the half width.
  const double w = shape.halfWidth;
  const Rectangle grown{r.minX - w, r.minY - w, r.maxX + w, r.maxY + w};
  const auto meetsGrown = [&](const Vector3& a, const Vector3& b) { return segmentMeets(a, b, grown); };
  for (const Vector3& p : shape.points)
    if (inside(r, p.x, p.y)) return true;
  for (const auto& path : shape.paths)
    if (anyEdge(path, false, meetsGrown)) return true;
  // Edges come first because testing one corner is conclusive only once no edge is known to meet
  // the rectangle.
  for (const auto& area : shape.areas) {
    for (const auto& loop : area)
      if (anyEdge(loop, true, meets)) return true;
    // No edge meets it: the rectangle is wholly inside the area or wholly outside.
    if (insideArea(area, r.minX, r.minY)) return true;
  }
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const Shape::Line& line : shape.lines)
    if (clippedMeets(line.origin.x, line.origin.y, line.direction.x, line.direction.y, line.bothWays ? -kInfinity : 0,
                     kInfinity, r))
      return true;
  return false;
}

} // namespace cadhost
