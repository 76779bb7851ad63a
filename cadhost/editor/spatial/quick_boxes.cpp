/*
 * Reads a bounding box for INSERT and HATCH entities from their tags, plus the extents of the
 * block a reference names. It gives nothing as soon as a tag falls outside what it handles, so
 * that the caller can build the shape instead. Both readers collect points into a Bounds after
 * carrying them through the coordinate system that the extrusion defines. The reference reader
 * also keeps each block's geometry in the caller's map, so references that share a name share one
 * read.
 */
#include "cadhost/editor/spatial/quick_boxes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "cadhost/db/tag_folding.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/db/entity_fields.h"
#include "cadhost/editor/geometry/geometry.h"
#include "cadhost/editor/geometry/tag_reals.h"

namespace cadhost {
namespace {

double real(const Tag& tag) { return tagReal(tag); }
std::int64_t integer(const Tag& tag) { return parseInteger(tag.value()).value_or(0); }

struct Bounds {
  // Starts inside out, so the first point added sets all four sides and a box with no points fails
  // the order test in take.
  Rectangle box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  void add(const Vector3& p, double radius = 0) {
    box.minX = std::min(box.minX, p.x - radius);
    box.minY = std::min(box.minY, p.y - radius);
    box.maxX = std::max(box.maxX, p.x + radius);
    box.maxY = std::max(box.maxY, p.y + radius);
  }
  std::optional<Rectangle> take() const {
    if (!(box.minX <= box.maxX && box.minY <= box.maxY) || !std::isfinite(box.minX) || !std::isfinite(box.minY) ||
        !std::isfinite(box.maxX) || !std::isfinite(box.maxY))
      return std::nullopt;
    return box;
  }
};

// A name with a space, a control character below it or a byte outside ASCII is left to the full
// shape reading.
bool plainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x80;
  });
}

// The placement of the block in each outer cell, as the shape of a reference places it.
std::optional<Rectangle> insertBox(ShapeReader& reader, BlockBoxes& blocks, std::span<const Tag> tags) {
  std::string_view name;
  Vector3 insertion, extrusion{0, 0, 1};
  double sx = 1, sy = 1, sz = 1, angle = 0, columnSpacing = 0, rowSpacing = 0;
  std::int64_t columns = 1, rows = 1;
  bool plain = true, seen[10] = {};
  foldedFields(tags, [&](int code, std::size_t at, std::size_t count) {
    const Tag& t = tags[at];
    // True only for the first tag of its slot, so a repeated field cannot overwrite the first.
    const auto once = [&](int slot) { return !std::exchange(seen[slot], true); };
    switch (code) {
    case 2:
      if (name.empty()) name = t.value();
      break;
    case 10:
    case 210:
      if (count < 2) plain = false;
      else if (code == 10 && once(0)) insertion = tagPoint(&tags[at], count);
      else if (code == 210 && once(1)) extrusion = tagPoint(&tags[at], count);
      break;
    case 41: if (once(2)) sx = real(t); break;
    case 42: if (once(3)) sy = real(t); break;
    case 43: if (once(4)) sz = real(t); break;
    case 50: if (once(5)) angle = real(t); break;
    case 70: if (once(6)) columns = integer(t); break;
    case 71: if (once(7)) rows = integer(t); break;
    case 44: if (once(8)) columnSpacing = real(t); break;
    case 45: if (once(9)) rowSpacing = real(t); break;
    case 60: plain = plain && integer(t) != 1; break;
    case 66: plain = plain && integer(t) == 0; break; // attributes follow: their shapes count too
    default: break;
    }
    return plain;
  });
  if (!plain || !plainName(name)) return std::nullopt;
  auto known = blocks.find(name);
  if (known == blocks.end()) {
    const BlockGeometry geometry = reader.blockGeometry(name);
    // An empty block is stored too, so later references to it return at the test below without
    // reading it again.
    known = blocks.emplace(std::string(name), BlockBox{geometry.base, geometry.extents}).first;
  }
  const BlockBox& block = known->second;
  if (block.extents.empty) return std::nullopt;
  const Placement ocs = objectCoordinateSystem(extrusion);
  const double a = angle * std::numbers::pi / 180;
  const Vector3 along{std::cos(a), std::sin(a), 0}, up{-std::sin(a), std::cos(a), 0};
  columns = std::max<std::int64_t>(1, columns);
  rows = std::max<std::int64_t>(1, rows);
  Bounds bounds;
  // The first and the last column and row; a single one once.
  const std::int64_t outerColumns[] = {0, columns - 1}, outerRows[] = {0, rows - 1};
  // Cells between the outer ones cannot reach past them: 5 columns spaced 10 apart need only
  // columns 0 and 4, at offsets 0 and 40.
  for (const std::int64_t column : std::span(outerColumns, columns > 1 ? 2 : 1))
    for (const std::int64_t row : std::span(outerRows, rows > 1 ? 2 : 1)) {
      // Takes off the scaled base point so that it lands on the cell's origin: base x 3, scale 2
      // and column 1 at spacing 10 give 10 - 6 = 4, and 4 + 2 * 3 is 10 again.
      const double dx = static_cast<double>(column) * columnSpacing - sx * block.base.x;
      const double dy = static_cast<double>(row) * rowSpacing - sy * block.base.y;
      const Placement cell{ocs.point(insertion + along * dx + up * dy - Vector3{0, 0, sz * block.base.z}),
                           ocs.vector(along * sx), ocs.vector(up * sy), ocs.vector({0, 0, sz})};
      // Rotation, a negative scale or a tilted extrusion can make any corner the outermost, so all
      // eight are placed, z included.
      const Extents& e = block.extents;
      for (int i = 0; i < 8; ++i)
        bounds.add(cell.point({(i & 1) ? e.max.x : e.min.x, (i & 2) ? e.max.y : e.min.y, (i & 4) ? e.max.z : e.min.z}));
    }
  return bounds.take();
}

// Polyline boundaries: each vertex, and each bulged segment within max(1, |b|) c / 2 of its
// chord's middle (as for a light polyline). The seed points after the boundaries are not read.
std::optional<Rectangle> hatchBox(std::span<const Tag> tags) {
  std::size_t i = 0;
  Vector3 extrusion{0, 0, 1};
  double elevation = 0;
  bool seenElevation = false, seenExtrusion = false;
  // i is one cursor for the whole function: this loop stops at the path count, and the fields
  // before it apply to every path.
  for (; i < tags.size() && tags[i].code != 91; ++i) {
    const int code = static_cast<int>(tags[i].code);
    if (code == 60 && integer(tags[i]) == 1) return std::nullopt; // invisible: no shape
    if (code == 30 && !std::exchange(seenElevation, true)) elevation = real(tags[i]);
    if (code == 210 && !std::exchange(seenExtrusion, true) && i + 2 < tags.size() && tags[i + 1].code == 220 && tags[i + 2].code == 230)
      extrusion = {real(tags[i]), real(tags[i + 1]), real(tags[i + 2])};
  }
  if (i >= tags.size()) return std::nullopt;
  const std::int64_t paths = integer(tags[i++]);
  const Placement ocs = objectCoordinateSystem(extrusion);
  Bounds bounds;
  const auto at = [&](int code) { return i < tags.size() && static_cast<int>(tags[i].code) == code; };
  for (std::int64_t path = 0; path < paths; ++path) {
    // One path that is not a polyline ends the whole reading, since a box missing a boundary could
    // be too small.
    if (!at(92) || (integer(tags[i]) & 2) == 0) return std::nullopt;
    ++i;
    const bool bulges = at(72) && integer(tags[i]) != 0;
    if (at(72)) ++i;
    if (at(73)) ++i;
    if (!at(93)) return std::nullopt;
    const std::int64_t count = integer(tags[i++]);
    Vector3 first, last;
    double bulge = 0;
    // Uses last and bulge as the previous vertex left them, so it must run before the loop
    // overwrites them. A chord of 10 gives radius 5 for a bulge of 0.5 or 1, and 10 for a bulge of
    // 2.
    const auto segment = [&](const Vector3& b) {
      if (bulge == 0) return;
      const double chord = std::hypot(b.x - last.x, b.y - last.y);
      bounds.add(ocs.point((last + b) * 0.5), std::max(1.0, std::abs(bulge)) * chord / 2);
    };
    for (std::int64_t k = 0; k < count; ++k) {
      if (!at(10) || i + 1 >= tags.size() || tags[i + 1].code != 20) return std::nullopt;
      const Vector3 p{real(tags[i]), real(tags[i + 1]), elevation};
      i += 2;
      bounds.add(ocs.point(p));
      if (k > 0) segment(p);
      else first = p;
      last = p;
      bulge = 0;
      if (bulges && at(42)) bulge = real(tags[i++]);
      if (!std::isfinite(bulge)) return std::nullopt;
    }
    // The last vertex's bulge belongs to the closing segment back to the first.
    if (count > 0) segment(first);
    if (at(97)) {
      const std::int64_t sources = integer(tags[i++]);
      for (std::int64_t k = 0; k < sources && at(330); ++k) ++i;
    }
  }
  return bounds.take();
}

} // namespace

std::optional<Rectangle> quickBox(ShapeReader& reader, BlockBoxes& blocks, std::string_view type,
                                  std::span<const Tag> tags) {
  if (type == "INSERT") return insertBox(reader, blocks, tags);
  if (type == "HATCH") return hatchBox(tags);
  return std::nullopt;
}

} // namespace cadhost
