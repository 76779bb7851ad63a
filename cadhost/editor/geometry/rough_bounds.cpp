#include "cadhost/editor/geometry/rough_bounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cadhost/dxf/numbers.h"
#include "cadhost/db/entity_fields.h"
#include "cadhost/editor/geometry/geometry.h"
#include "cadhost/editor/geometry/tag_reals.h"

namespace cadhost {
namespace {

// The tags a rough box needs, read as the decoded fields read them: the first of each code, a
// point from its x, y (and z) tags in a row.
struct Record {
  bool plain = true; // false: a point code without its y right after it
  bool invisible = false;
  Vector3 p10, p11, extrusion{0, 0, 1};
  bool has11 = false;
  double r40 = 0, r41 = 1, r38 = 0;
  bool has40 = false;
  double widest = 0;          // of 40, 41 and 43
  std::size_t textBytes = 0;  // of the first 1
};

double real(const Tag& tag) { return tagReal(tag); }

Record read(std::span<const Tag> tags) {
  Record r;
  bool seen10 = false, seen40 = false, seen41 = false, seen38 = false, seen1 = false, seen210 = false, seen60 = false;
  foldedFields(tags, [&](int code, std::size_t at, std::size_t count) {
    const Tag* t = &tags[at];
    if (count > 1) {
      // Only the first of each is read: a polyline's later vertices are walked where they count.
      if (code == 10) {
        if (!seen10) r.p10 = tagPoint(t, count);
        seen10 = true;
      } else if (code == 11 && !r.has11) {
        r.p11 = tagPoint(t, count);
        r.has11 = true;
      } else if (code == 210 && !seen210) {
        r.extrusion = tagPoint(t, count);
        seen210 = true;
      }
      return true;
    }
    switch (code) {
    case 10:
    case 11:
    case 210: r.plain = false; break;
    case 60:
      if (!seen60) r.invisible = parseInteger(t->value()).value_or(0) == 1;
      seen60 = true;
      break;
    case 1:
      if (!seen1) r.textBytes = t->value().size();
      seen1 = true;
      break;
    case 38:
      if (!seen38) r.r38 = real(*t);
      seen38 = true;
      break;
    case 40:
    case 41:
    case 43: {
      const double v = real(*t);
      if (std::isfinite(std::abs(v))) r.widest = std::max(r.widest, std::abs(v));
      if (code == 40 && !seen40) {
        r.r40 = v;
        r.has40 = seen40 = true;
      }
      if (code == 41 && !seen41) {
        r.r41 = v;
        seen41 = true;
      }
      break;
    }
    default: break;
    }
    return true;
  });
  return r;
}

class Box {
public:
  void add(const Vector3& p, double radius = 0) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(radius)) finite_ = false;
    box_.minX = std::min(box_.minX, p.x - radius);
    box_.minY = std::min(box_.minY, p.y - radius);
    box_.maxX = std::max(box_.maxX, p.x + radius);
    box_.maxY = std::max(box_.maxY, p.y + radius);
  }
  // The box of the points themselves, where they are the object's extents.
  std::optional<Rectangle> exact() const {
    if (!finite_ || box_.minX > box_.maxX) return std::nullopt;
    return box_;
  }
  // Grown by grow and by a little more than chords and offsets may stray by rounding.
  std::optional<Rectangle> take(double grow = 0) const {
    if (!finite_ || !std::isfinite(grow) || box_.minX > box_.maxX) return std::nullopt;
    const double size = std::max({1.0, std::abs(box_.minX), std::abs(box_.minY), std::abs(box_.maxX),
                                  std::abs(box_.maxY)});
    const double g = grow + size * 1e-9;
    return Rectangle{box_.minX - g, box_.minY - g, box_.maxX + g, box_.maxY + g};
  }

private:
  Rectangle box_{INFINITY, INFINITY, -INFINITY, -INFINITY};
  bool finite_ = true;
};

// A circle or arc lies in the ball of its radius round its center (the OCS keeps lengths).
std::optional<Rectangle> circleBounds(const Record& r) {
  if (!(r.r40 > 0)) return std::nullopt;
  Box box;
  box.add(objectCoordinateSystem(r.extrusion).point(r.p10), r.r40);
  return box.take();
}

// A segment with bulge b and chord c lies within max(1, |b|) c / 2 of the chord's middle: a
// minor arc inside the circle on the chord, a major one no farther than its sagitta. The
// vertices are walked in the tags, not held: a polyline of any length takes no memory here.
std::optional<Rectangle> lwpolylineBounds(const Record& r, std::span<const Tag> tags) {
  const Placement ocs = objectCoordinateSystem(r.extrusion);
  Box box;
  bool any = false, finite = true;
  Vector3 first, last;
  double bulge = 0;
  const auto segment = [&](const Vector3& b) {
    if (bulge == 0) return;
    if (!std::isfinite(bulge)) finite = false;
    const double chord = std::hypot(b.x - last.x, b.y - last.y);
    box.add(ocs.point((last + b) * 0.5), std::max(1.0, std::abs(bulge)) * chord / 2);
  };
  foldedFields(tags, [&](int code, std::size_t at, std::size_t count) {
    if (code == 10 && count > 1) {
      const Vector3 p = tagPoint(&tags[at], count);
      const Vector3 vertex{p.x, p.y, r.r38};
      box.add(ocs.point(vertex));
      if (any) segment(vertex);
      else first = vertex;
      any = true;
      last = vertex;
      bulge = 0;
    } else if (code == 42 && any) {
      bulge = real(tags[at]);
    }
    return true;
  });
  if (!any) return std::nullopt;
  segment(first);
  if (!finite) return std::nullopt;
  return box.take(r.widest); // a half width to each side, and a square of it at a lone vertex
}

// The box of a TEXT lies within its width and height of its insertion point or of its
// alignment point (or, aligned or fitted, within the length between them and the height).
std::optional<Rectangle> textBounds(const Record& r) {
  double height = r.has40 ? r.r40 : 1;
  if (!(height > 0) || !std::isfinite(height)) height = 1;
  const double count = static_cast<double>(std::max<std::size_t>(1, r.textBytes)); // at least its characters
  const double width = 0.6 * height * count * std::max(0.01, r.r41);
  const double between = r.has11 ? std::hypot(r.p11.x - r.p10.x, r.p11.y - r.p10.y) : 0;
  const double reach = width + height + between + between / 0.6;
  const Placement ocs = objectCoordinateSystem(r.extrusion);
  Box box;
  box.add(ocs.point(r.p10), reach);
  if (r.has11) box.add(ocs.point(r.p11), reach);
  return box.take();
}

} // namespace

std::optional<Rectangle> roughBounds(std::string_view type, std::span<const Tag> tags) {
  const bool lwpolyline = type == "LWPOLYLINE";
  if (!lwpolyline && type != "LINE" && type != "POINT" && type != "CIRCLE" && type != "ARC" && type != "TEXT")
    return std::nullopt;
  const Record r = read(tags);
  if (!r.plain || r.invisible) return std::nullopt;
  if (lwpolyline) return lwpolylineBounds(r, tags);
  if (type == "CIRCLE" || type == "ARC") return circleBounds(r);
  if (type == "TEXT") return textBounds(r);
  // A plain LINE or POINT is its points, as plainExtents reads them: not grown, so that where many
  // end on one border the extents' search stops at the first of them.
  Box box;
  box.add(r.p10);
  if (type == "LINE") box.add(r.p11);
  return box.exact();
}

std::optional<Extents> plainExtents(std::string_view type, std::span<const Tag> tags) {
  const bool line = type == "LINE", circle = type == "CIRCLE";
  if (!line && !circle && type != "POINT") return std::nullopt;
  const Record r = read(tags);
  if (!r.plain || r.invisible) return std::nullopt;
  Extents e;
  e.empty = false;
  e.min = e.max = r.p10;
  if (line) {
    e.min = {std::min(e.min.x, r.p11.x), std::min(e.min.y, r.p11.y), std::min(e.min.z, r.p11.z)};
    e.max = {std::max(e.max.x, r.p11.x), std::max(e.max.y, r.p11.y), std::max(e.max.z, r.p11.z)};
  }
  if (circle) {
    // Chords pass through the quadrant points, in the world's plane when the extrusion is its z axis.
    const Vector3& n = r.extrusion;
    if (!(r.r40 > 0) || n.x != 0 || n.y != 0 || !(n.z > 0)) return std::nullopt;
    e.min = {r.p10.x - r.r40, r.p10.y - r.r40, r.p10.z};
    e.max = {r.p10.x + r.r40, r.p10.y + r.r40, r.p10.z};
  }
  return e;
}

} // namespace cadhost
