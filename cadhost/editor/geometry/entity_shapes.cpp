/*
 * Finds an entity's shape by looking up its type in a table of builder functions, and assembles
 * the geometry of block definitions from the shapes of their contents. ShapeReader carries the
 * state that builders share: the chord tolerance, the hidden layers and the blocks already read.
 * Reading a block calls shapeOf for each entity shown, and a nested reference can lead back into
 * blockGeometry, which is why depth and the names being read are tracked. Light polylines bypass
 * the table when only a distance or extents are wanted.
 */
#include "cadhost/editor/geometry/entity_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cadhost/editor/input/input_parser.h"

namespace cadhost {
namespace {

struct Kind {
  std::string_view type;
  ShapeBuilder build;
};

// Types are compared exactly as written here. A type without a row gets an empty shape, so
// supporting a new kind takes a builder and a row.
constexpr Kind kKinds[] = {
    {"LINE", lineShape},
    {"POINT", pointShape},
    {"RAY", rayShape},
    {"XLINE", rayShape},
    {"CIRCLE", circleShape},
    {"ARC", arcShape},
    {"ELLIPSE", ellipseShape},
    {"SPLINE", splineShape},
    {"HELIX", splineShape},
    {"SOLID", solidShape},
    {"TRACE", solidShape},
    {"3DFACE", faceShape},
    {"LEADER", leaderShape},
    {"MLINE", mlineShape},
    {"SECTIONOBJECT", sectionShape},
    {"LWPOLYLINE", lwpolylineShape},
    {"POLYLINE", polylineShape},
    {"TEXT", textShape},
    {"ATTRIB", textShape},
    {"ATTDEF", textShape},
    {"MTEXT", mtextShape},
    {"IMAGE", imageShape},
    {"WIPEOUT", imageShape},
    {"HATCH", hatchShape},
    {"INSERT", insertShape},
    {"DIMENSION", dimensionShape},
    {"ARC_DIMENSION", dimensionShape},
    {"LARGE_RADIAL_DIMENSION", dimensionShape},
    {"MULTILEADER", multileaderShape},
    {"MLEADER", multileaderShape},
    {"ACAD_TABLE", tableShape},
    {"MESH", vertexBoxShape},
    {"OLE2FRAME", frameShape},
    // Kinds whose geometry is ACIS data or another program's: what their proxy graphics draw.
    {"ACAD_PROXY_ENTITY", proxyShape},
    {"3DSOLID", proxyShape},
    {"REGION", proxyShape},
    {"BODY", proxyShape},
    {"EXTRUDEDSURFACE", proxyShape},
    {"LOFTEDSURFACE", proxyShape},
    {"REVOLVEDSURFACE", proxyShape},
    {"SWEPTSURFACE", proxyShape},
    {"PLANESURFACE", proxyShape},
    {"NURBSURFACE", proxyShape},
    // Kinds whose size needs what is not read here (a shape font, a tolerance's style, an
    // underlay's file): their insertion point.
    {"SHAPE", markerShape},
    {"TOLERANCE", markerShape},
    {"PDFUNDERLAY", markerShape},
    {"DWFUNDERLAY", markerShape},
    {"DGNUNDERLAY", markerShape},
};

bool constantDefinition(const Database& db, const EntityName& definition) {
  const auto flags = db.field(definition, 70);
  const auto* value = flags ? std::get_if<std::int64_t>(&*flags) : nullptr;
  // Bit 2 marks a constant attribute: flags of 6 contain it, flags of 4 do not. A missing field or
  // one that is not an integer counts as not constant.
  return value && (*value & 2) != 0;
}

void include(Extents& e, const Extents& more) {
  // Empty extents must not be merged, or their corner values would count as real points.
  if (more.empty) return;
  if (e.empty) {
    e = more;
    return;
  }
  e.min = {std::min(e.min.x, more.min.x), std::min(e.min.y, more.min.y), std::min(e.min.z, more.min.z)};
  e.max = {std::max(e.max.x, more.max.x), std::max(e.max.y, more.max.y), std::max(e.max.z, more.max.z)};
}

} // namespace

ShapeReader::ShapeReader(const Database& db, double chord) : db_(db), chord_(chord) {
  for (const Layer& layer : db.layers()) {
    const bool hidden = layer.frozen() || layer.off();
    hiddenLayers_[upperAscii(layer.name)] = hidden;
    anyHidden_ = anyHidden_ || hidden;
  }
}

bool ShapeReader::hiddenLayer(std::string_view layer) const {
  // With no hidden layer in the drawing, the name need not be folded to upper case and looked up.
  if (!anyHidden_) return false;
  const auto found = hiddenLayers_.find(upperAscii(layer));
  // A layer missing from the table counts as shown.
  return found != hiddenLayers_.end() && found->second;
}

bool ShapeReader::hidden(const EntityName& entity) { return anyHidden_ && hiddenLayer(db_.layerOf(entity)); }

Shape ShapeReader::shapeOf(const EntityName& entity) {
  Shape shape;
  const std::string_view type = db_.type(entity);
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& k) { return k.type == type; });
  if (kind == std::end(kKinds)) return shape;
  const EntityFields fields(db_, entity);
  if (fields.integer(60) == 1) return shape; // invisible
  kind->build(*this, entity, fields, shape);
  return shape;
}

double ShapeReader::distanceOf(const EntityName& entity, double x, double y) {
  if (db_.type(entity) == "LWPOLYLINE") {
    // Infinity puts an invisible entity beyond any finite pick distance.
    if (EntityFields(db_, entity).integer(60) == 1) return std::numeric_limits<double>::infinity();
    return lwpolylineDistance(*this, entity, x, y);
  }
  return distanceTo(shapeOf(entity), x, y);
}

Extents ShapeReader::shapeExtents(const EntityName& entity) {
  if (db_.type(entity) == "LWPOLYLINE") {
    if (EntityFields(db_, entity).integer(60) == 1) return {};
    return lwpolylineExtents(*this, entity);
  }
  return cadhost::extentsOf(shapeOf(entity));
}

BlockGeometry ShapeReader::blockGeometry(std::string_view name) {
  constexpr int kDeepest = 32;
  // A block's shape is held while it has no more vertices than this; a larger one is hit
  // anywhere inside its extents, so that references of references stay bounded.
  constexpr std::size_t kMostVertices = 200'000;
  const std::string key = upperAscii(name);
  if (const auto found = blocks_.find(key); found != blocks_.end()) return found->second;
  // The zero character separates name and depth, so block A1 at depth 2 and block A at depth 12
  // get different keys.
  const std::string atDepth = key + '\0' + std::to_string(depth_);
  if (const auto found = blocks_.find(atDepth); found != blocks_.end()) return found->second;
  // Reports through cut_ that something was left out, so the blocks being read are not stored as
  // complete.
  if (reading_.contains(key) || depth_ >= kDeepest) {
    cut_ = true;
    return {};
  }
  const auto block = db_.blockDefinition(name);
  if (!block) return blocks_[key] = BlockGeometry{};
  BlockGeometry geometry;
  geometry.base = EntityFields(db_, *block).point(10);
  auto shape = std::make_shared<Shape>();
  std::size_t held = 0;
  reading_.insert(key);
  // Sets the holder's flag aside so that cut_ tells about this block alone until it is stored.
  const bool outerCut = std::exchange(cut_, false);
  ++depth_;
  const double chord = chord_;
  chord_ = 0; // the reference scales it: chords relative to each curve
  for (const EntityName& e : db_.blockContents(*block)) {
    // What lies on layer 0 takes the layer of the reference, which is shown.
    const std::string layer = db_.layerOf(e);
    // References show their attributes (ATTRIB), and of the definitions only the constant ones.
    if (db_.type(e) == "ATTDEF" && !constantDefinition(db_, e)) continue;
    if (layer != "0" && hiddenLayer(layer)) continue;
    const Shape part = shapeOf(e);
    // Extents keep growing even after the shape has been given up for its size, as they then stand
    // in for it.
    include(geometry.extents, extentsOf(part));
    held += vertexCount(part);
    // Once reset, the pointer stays null and fails this test for the remaining entities.
    if (shape && held <= kMostVertices) shape->add(part, Placement{});
    else shape.reset();
  }
  chord_ = chord;
  --depth_;
  reading_.erase(key);
  geometry.shape = std::move(shape);
  // If A holds B and B holds A, reading A at depth 0 cuts B short at depth 1. Both are stored
  // under name and depth, so a later direct request for B at depth 0 reads it afresh.
  blocks_[cut_ ? atDepth : key] = geometry;
  // Passes the cut on to the holder, whose geometry lacks the same part.
  cut_ = cut_ || outerCut;
  return geometry;
}

Shape::Loop hullOf(std::vector<Vector3> points) {
  // A NaN coordinate would break the strict ordering that the sort requires.
  std::erase_if(points, [](const Vector3& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
  std::sort(points.begin(), points.end(), [](const Vector3& a, const Vector3& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  const auto turn = [](const Vector3& o, const Vector3& a, const Vector3& b) {
    // Positive when o, a, b turn left, zero when they lie on one line.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  if (points.size() < 3) return points;
  Shape::Loop hull(2 * points.size());
  std::size_t k = 0;
  // Builds the lower chain from left to right, dropping points that do not make a left turn, which
  // includes collinear and repeated ones.
  for (const Vector3& p : points) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // Returns from right to left for the upper chain; lower keeps it from removing points of the
  // finished lower one.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The last point repeats the first and is dropped. The corners of a unit square plus its middle
  // leave the four corners, counter-clockwise from (0,0).
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

void addBox(Shape& shape, const Extents& box) {
  if (box.empty) return;
  // Two corners lie at the lowest z and two at the highest, so the area still spans the box's full
  // height.
  shape.areas.push_back({{{box.min.x, box.min.y, box.min.z},
                          {box.max.x, box.min.y, box.min.z},
                          {box.max.x, box.max.y, box.max.z},
                          {box.min.x, box.max.y, box.max.z}}});
}

} // namespace cadhost
