/*
 * Decides by plan-view geometry which entities a point or a rectangle touches; z plays no part. A
 * pick walks the entities from newest to oldest and returns the first one whose shape test
 * succeeds. A rectangle selection walks them in database order, accepts those whose extents lie
 * inside and, for a crossing, tries the exact shape of lines and circles and the extents of the
 * rest. Both pass over paper-space entities.
 */
#include "cadhost/editor/picking.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cadhost/db/views.h"

namespace cadhost {
namespace {

struct P2 {
  double x, y;
};
P2 flat(const Vector3& v) { return {v.x, v.y}; }
P2 flat(const Point3& v) { return {v.x, v.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator*(P2 a, double s) { return {a.x * s, a.y * s}; }
double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
double length(P2 a) { return std::hypot(a.x, a.y); }

// Projects p on the line through a and b and clamps the parameter t to the segment, so beyond an
// end the distance is to that end. With a = (0,0), b = (10,0) and p = (13,4), t = 1.3 becomes 1
// and the distance is 5. A segment of no length takes t = 0, which avoids dividing by zero.
double segmentDistance(P2 p, P2 a, P2 b) {
  const P2 ab = b - a;
  const double len2 = dot(ab, ab);
  double t = len2 > 0 ? dot(p - a, ab) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return length(p - (a + ab * t));
}

struct Rect {
  double minX, minY, maxX, maxY;
  bool contains(P2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

Rect rectOf(const Point3& a, const Point3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The signs of the cross products tell on which side of one segment the ends of the other lie. The
// segments cross properly when each has its ends strictly on opposite sides of the other.
bool segmentsIntersect(P2 a, P2 b, P2 c, P2 d) {
  const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
  const double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  auto onSegment = [](P2 p, P2 q, P2 r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  // A zero cross product means the point lies on the other segment's line; the box test then tells
  // whether it lies on the segment itself. This catches touching ends and collinear overlap.
  return (d1 == 0 && onSegment(a, b, c)) || (d2 == 0 && onSegment(a, b, d)) ||
         (d3 == 0 && onSegment(c, d, a)) || (d4 == 0 && onSegment(c, d, b));
}

bool segmentMeetsRect(P2 a, P2 b, const Rect& r) {
  // A segment wholly inside the rectangle meets none of its edges, so the ends have to be tested
  // first.
  if (r.contains(a) || r.contains(b)) return true;
  const P2 corners[] = {{r.minX, r.minY}, {r.maxX, r.minY}, {r.maxX, r.maxY}, {r.minX, r.maxY}};
  for (int i = 0; i < 4; ++i)
    if (segmentsIntersect(a, b, corners[i], corners[(i + 1) % 4])) return true;
  return false;
}

// Is the angle (degrees) on the arc from start to end, counter-clockwise?
bool angleOnArc(double angle, double start, double end) {
  // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become 330.
  auto normal = [](double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
  };
  const double s = normal(start);
  double e = normal(end);
  double a = normal(angle);
  // Unrolls an arc that passes through 0 degrees: from 350 to 10, the end becomes 370 and an angle
  // of 5 becomes 365, which is on the arc. Equal start and end angles count as a full turn.
  if (e <= s) e += 360.0;
  if (a < s) a += 360.0;
  return a <= e;
}

// Writes p - origin as s * a + t * b, where a and b are the image's edge vectors, and solves for s
// and t by cross products. The point is inside when both lie in 0..1, whatever the rotation or
// skew.
bool hitsImage(const ImageGeometry& image, P2 p, double tolerance) {
  const P2 origin = flat(image.insertion);
  const P2 a = flat(image.u) * image.width;
  const P2 b = flat(image.v) * image.height;
  const double det = cross(a, b);
  // Parallel or zero edges enclose no area and would divide by zero; such an image can only be hit
  // through its frame below.
  if (std::abs(det) > 0) {
    const P2 d = p - origin;
    const double s = cross(d, b) / det;
    const double t = cross(a, d) / det;
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1) return true;
  }
  const P2 corners[] = {origin, origin + a, origin + a + b, origin + b};
  for (int i = 0; i < 4; ++i)
    if (segmentDistance(p, corners[i], corners[(i + 1) % 4]) <= tolerance) return true;
  return false;
}

std::size_t utf8Length(const std::string& text) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the other bytes counts code
  // points.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool hitsText(const TextGeometry& text, P2 p, double tolerance) {
  const P2 d = p - flat(text.insertion);
  if (length(d) <= tolerance) return true;
  const double angle = text.rotation * std::numbers::pi / 180.0;
  // Turns the offset back by the text's rotation, so the box can be tested along its own axes,
  // with the insertion point at its lower left corner.
  const double lx = d.x * std::cos(angle) + d.y * std::sin(angle);
  const double ly = -d.x * std::sin(angle) + d.y * std::cos(angle);
  // A character is about six tenths of the height wide.
  const double width = text.height * 0.6 * static_cast<double>(std::max<std::size_t>(1, utf8Length(text.text)));
  return lx >= -tolerance && lx <= width + tolerance && ly >= -tolerance && ly <= text.height + tolerance;
}

bool hits(const Database& db, const EntityName& e, P2 p, double tolerance) {
  const std::string_view type = db.type(e);
  if (type == "LINE") {
    const auto line = lineGeometry(db, e);
    return line && segmentDistance(p, flat(line->start), flat(line->end)) <= tolerance;
  }
  if (type == "CIRCLE" || type == "ARC") {
    const auto arc = arcGeometry(db, e);
    if (!arc) return false;
    const P2 d = p - flat(arc->center);
    // The tolerance applies across the curve only: for an ARC the angle test below is exact, so a
    // point just past an end misses.
    if (std::abs(length(d) - arc->radius) > tolerance) return false;
    if (type == "CIRCLE") return true;
    const double angle = std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
    return angleOnArc(angle, arc->startAngle, arc->endAngle);
  }
  if (type == "IMAGE") {
    const auto image = imageGeometry(db, e);
    return image && hitsImage(*image, p, tolerance);
  }
  if (type == "TEXT") {
    const auto text = textGeometry(db, e);
    return text && hitsText(*text, p, tolerance);
  }
  const Extents box = entityExtents(db, e);
  if (box.empty) return false;
  return p.x >= box.min.x - tolerance && p.x <= box.max.x + tolerance && p.y >= box.min.y - tolerance &&
         p.y <= box.max.y + tolerance;
}

// Kinds without an exact test here, ARC among them, count as crossing when their extents overlap
// the rectangle. The box must not be empty; windowSelection has sorted those out before.
bool crosses(const Database& db, const EntityName& e, const Rect& r, const Extents& box) {
  const std::string_view type = db.type(e);
  if (type == "LINE") {
    const auto line = lineGeometry(db, e);
    return line && segmentMeetsRect(flat(line->start), flat(line->end), r);
  }
  if (type == "CIRCLE") {
    // The curve meets the rectangle when the nearest point of it is inside the circle and the
    // farthest corner outside.
    const auto arc = arcGeometry(db, e);
    if (!arc) return false;
    const P2 c = flat(arc->center);
    const P2 nearest{std::clamp(c.x, r.minX, r.maxX), std::clamp(c.y, r.minY, r.maxY)};
    // The farthest corner matters for a rectangle wholly inside the circle: with radius 10 about
    // (0,0) and corners (1,1) and (2,2), it is about 2.83 away, so the curve is not met.
    const double far = std::max({length(c - P2{r.minX, r.minY}), length(c - P2{r.maxX, r.minY}),
                                 length(c - P2{r.maxX, r.maxY}), length(c - P2{r.minX, r.maxY})});
    return length(c - nearest) <= arc->radius && arc->radius <= far;
  }
  return box.min.x <= r.maxX && box.max.x >= r.minX && box.min.y <= r.maxY && box.max.y >= r.minY;
}

} // namespace

bool inCurrentSpace(const Database& db, const EntityName& entity) { return !db.space(entity).paper; }

std::optional<EntityName> pickEntity(const Database& db, const Point3& point, double tolerance) {
  const auto entities = db.entities();
  const P2 p = flat(point);
  // Walking backwards makes the newest of several overlapping entities win.
  for (auto it = entities.rbegin(); it != entities.rend(); ++it)
    if (inCurrentSpace(db, *it) && hits(db, *it, p, tolerance)) return *it;
  return std::nullopt;
}

std::vector<EntityName> windowSelection(const Database& db, const Point3& corner1, const Point3& corner2,
                                        bool crossing) {
  const Rect r = rectOf(corner1, corner2);
  std::vector<EntityName> found;
  for (const auto& e : db.entities()) {
    if (!inCurrentSpace(db, e)) continue;
    const Extents box = entityExtents(db, e);
    // An entity with empty extents is never selected, not even by a crossing.
    if (box.empty) continue;
    const bool inside = box.min.x >= r.minX && box.max.x <= r.maxX && box.min.y >= r.minY && box.max.y <= r.maxY;
    if (inside || (crossing && crosses(db, e, r, box))) found.push_back(e);
  }
  return found;
}

} // namespace cadhost
