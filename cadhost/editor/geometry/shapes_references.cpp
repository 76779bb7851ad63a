// Shapes of entities drawn from a block: INSERT (its block's shape placed by the reference,
// with its attributes), DIMENSION (its block's extents, else its definition points), ACAD_TABLE
// (its block's extents at its insertion point) and MULTILEADER (the points of its leaders and
// its content).
#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

std::vector<Vector3> corners(const Extents& e) {
  std::vector<Vector3> out;
  for (int i = 0; i < 8; ++i)
    out.push_back({(i & 1) ? e.max.x : e.min.x, (i & 2) ? e.max.y : e.min.y, (i & 4) ? e.max.z : e.min.z});
  return out;
}

} // namespace

void insertShape(ShapeReader& reader, const EntityName& entity, const EntityFields& f, Shape& shape) {
  // Past this many placed vertices a MINSERT is hit anywhere inside the hull of its cells.
  constexpr double kMostPlaced = 2e6;
  const BlockGeometry block = reader.blockGeometry(f.text(2));
  if (!block.extents.empty) {
    const Placement ocs = objectCoordinateSystem(f.extrusion());
    const double sx = f.real(41, 1), sy = f.real(42, 1), sz = f.real(43, 1);
    const double angle = f.real(50) * kDegree;
    const Vector3 along{std::cos(angle), std::sin(angle), 0}, up{-std::sin(angle), std::cos(angle), 0};
    const Vector3 insertion = f.point(10);
    // A MINSERT repeats the block in columns and rows.
    const std::int64_t columns = std::max<std::int64_t>(1, f.integer(70, 1));
    const std::int64_t rows = std::max<std::int64_t>(1, f.integer(71, 1));
    const double columnSpacing = f.real(44), rowSpacing = f.real(45);
    const auto cell = [&](std::int64_t column, std::int64_t row) {
      const double dx = static_cast<double>(column) * columnSpacing - sx * block.base.x;
      const double dy = static_cast<double>(row) * rowSpacing - sy * block.base.y;
      return Placement{ocs.point(insertion + along * dx + up * dy - Vector3{0, 0, sz * block.base.z}),
                       ocs.vector(along * sx), ocs.vector(up * sy), ocs.vector({0, 0, sz})};
    };
    const double placed = static_cast<double>(columns) * static_cast<double>(rows) *
                          static_cast<double>(block.shape ? vertexCount(*block.shape) : 0);
    if (block.shape && placed <= kMostPlaced && !reader.outlinesReferences()) {
      for (std::int64_t column = 0; column < columns; ++column)
        for (std::int64_t row = 0; row < rows; ++row) shape.add(*block.shape, cell(column, row));
    } else {
      // The outer cells bound the whole.
      const std::vector<Vector3> box = corners(block.extents);
      std::vector<Vector3> hull;
      for (const std::int64_t column : {std::int64_t{0}, columns - 1})
        for (const std::int64_t row : {std::int64_t{0}, rows - 1})
          for (const Vector3& p : box) hull.push_back(cell(column, row).point(p));
      shape.areas.push_back({hullOf(std::move(hull))});
    }
  }
  for (const EntityName& attribute : reader.database().subEntities(entity))
    if (!reader.hidden(attribute)) shape.add(reader.shapeOf(attribute), Placement{});
}

void dimensionShape(ShapeReader& reader, const EntityName&, const EntityFields& f, Shape& shape) {
  Extents box = reader.blockGeometry(f.text(2)).extents;
  if (!box.empty) {
    // A dimension's block is drawn in world coordinates, moved by its insertion point (OCS).
    const Vector3 offset = f.has(12) ? objectCoordinateSystem(f.extrusion()).point(f.point(12)) : Vector3{};
    box.min = box.min + offset;
    box.max = box.max + offset;
    return addBox(shape, box);
  }
  Shape points;
  for (const int code : {10, 13, 14, 15})
    if (f.has(code)) points.points.push_back(f.point(code));
  if (f.has(11)) points.points.push_back(objectCoordinateSystem(f.extrusion()).point(f.point(11)));
  addBox(shape, extentsOf(points));
}

void multileaderShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  // The points are those of its context data: content base, text and block positions, leader
  // vertices; outside it a 10 is a scale. Its text hangs from its position, a line of about six
  // tenths of the height per character for each of its lines.
  Shape points;
  bool inContext = false;
  double height = 0, width = 0;
  Vector3 textAt, along{1, 0, 0};
  std::string text;
  bool hasText = false;
  for (const Field& field : f.all()) {
    if (field.code == 300) inContext = true;
    if (field.code == 301) inContext = false;
    if (!inContext) continue;
    if (field.code == 10 || field.code == 15) points.points.push_back(pointOf(field));
    if (field.code == 12 && !hasText) {
      textAt = pointOf(field);
      points.points.push_back(textAt);
      hasText = true;
    }
    if (field.code == 13 && norm(pointOf(field)) > 0) along = unit(pointOf(field));
    if (field.code == 41 && height == 0) height = realOf(field);
    if (field.code == 43 && width == 0) width = realOf(field);
    if (const auto* value = std::get_if<std::string>(&field.value); field.code == 304 && text.empty() && value &&
                                                                    (value->empty() || value->back() != '{'))
      text = *value;
  }
  if (hasText && height > 0 && std::isfinite(height)) {
    std::size_t lines = 1, longest = 0, length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\\P") == 0) {
        ++lines;
        length = 0;
        ++i;
        continue;
      }
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) longest = std::max(longest, ++length);
    }
    if (!(width > 0) || !std::isfinite(width)) width = 0.6 * height * static_cast<double>(longest);
    const Vector3 down = cross(along, {0, 0, 1}) * (height * (1 + 5.0 / 3 * static_cast<double>(lines - 1)));
    points.points.insert(points.points.end(), {textAt + along * width, textAt + down, textAt + along * width + down});
  }
  addBox(shape, extentsOf(points));
}

void tableShape(ShapeReader& reader, const EntityName&, const EntityFields& f, Shape& shape) {
  const BlockGeometry block = reader.blockGeometry(f.text(2));
  if (block.extents.empty) return shape.points.push_back(f.point(10));
  const Vector3 offset = f.point(10) - block.base;
  addBox(shape, {block.extents.min + offset, block.extents.max + offset, false});
}

} // namespace cadhost
