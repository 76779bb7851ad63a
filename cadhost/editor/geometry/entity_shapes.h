// The shape of each kind of entity, read from its fields. One reader serves one pick or one
// selection: it reads the layers once and each block definition's extents once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "cadhost/db/database.h"
#include "cadhost/db/entity_fields.h"
#include "cadhost/editor/geometry/shape.h"

namespace cadhost {

struct BlockGeometry {
  Extents extents;
  Vector3 base;
  // What the block draws, in its own coordinates; null when it is too large to be held, and then
  // the extents stand for it.
  std::shared_ptr<const Shape> shape;
};

class ShapeReader {
public:
  // chord: how far a chord may leave a curve (0: a thousandth of the curve's radius).
  ShapeReader(const Database& db, double chord);

  const Database& database() const { return db_; }
  double chord() const { return chord_; }
  // Block references as the hull of their block's placed extents, not what the block draws:
  // enough where only a rough size counts, and cheap.
  void outlineReferences() { outlines_ = true; }
  bool outlinesReferences() const { return outlines_; }

  // The entity's shape in the coordinates of the space or block that holds it; empty for kinds
  // without geometry that can be read (a 3D solid or a region without proxy graphics).
  Shape shapeOf(const EntityName& entity);
  // How far the point (plan view) is from the entity's shape, as distanceTo(shapeOf(entity))
  // tells; a light polyline is walked segment by segment, whatever its length.
  double distanceOf(const EntityName& entity, double x, double y);
  // The extents of the entity's shape, as extentsOf(shapeOf(entity)) tells, a light polyline
  // walked segment by segment.
  Extents shapeExtents(const EntityName& entity);
  // On a frozen layer or one that is off.
  bool hidden(const EntityName& entity);
  bool hiddenLayer(std::string_view layer) const;
  // A block definition's shape and extents in its own coordinates, nested blocks included, and
  // its base point. Empty for an unknown block; a block that holds itself, or lies deeper than
  // references are followed, adds nothing where it is met, and what holds it is kept for that
  // depth only, so that a shallower reference to the same block is read whole.
  BlockGeometry blockGeometry(std::string_view name);

private:
  const Database& db_;
  double chord_;
  std::unordered_map<std::string, bool> hiddenLayers_; // by upper-case name
  bool anyHidden_ = false;
  // By upper-case name; what was cut short by the depth or a cycle, by name and depth.
  std::unordered_map<std::string, BlockGeometry> blocks_;
  std::unordered_set<std::string> reading_; // blocks being read, outermost first
  int depth_ = 0;
  bool cut_ = false; // the block being read met the depth limit or a cycle
  bool outlines_ = false;
};

// The builders, one per kind (or family of kinds), each filling the shape from the fields.
using ShapeBuilder = void (*)(ShapeReader& reader, const EntityName& entity, const EntityFields& fields,
                              Shape& shape);
void lineShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void pointShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void rayShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void circleShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void arcShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void ellipseShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void splineShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void solidShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void faceShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void leaderShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void mlineShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void sectionShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void lwpolylineShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
double lwpolylineDistance(ShapeReader& reader, const EntityName& entity, double x, double y);
Extents lwpolylineExtents(ShapeReader& reader, const EntityName& entity);
void polylineShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void textShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void mtextShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void imageShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void hatchShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void insertShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void dimensionShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void multileaderShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void tableShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void vertexBoxShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void frameShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void markerShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);
void proxyShape(ShapeReader&, const EntityName&, const EntityFields&, Shape&);

// A filled outline from world points: the convex hull of their plan view, at their heights.
Shape::Loop hullOf(std::vector<Vector3> points);
// The box of extents as a filled area (its plan view).
void addBox(Shape& shape, const Extents& box);

} // namespace cadhost
