// Shapes of LWPOLYLINE and POLYLINE (2D and 3D polylines, polygon and polyface meshes).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

#include "cadhost/db/tag_folding.h"
#include "cadhost/dxf/numbers.h"

#include "cadhost/editor/geometry/curves.h"
#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {
namespace {

// Turns polylines into paths by two routes. polylineShape copies the VERTEX entities into a vector
// and picks a polyface mesh, a polygon mesh or a chain by the polyline's flags. Light polylines
// are read from their tags in two passes: lightHeader collects what applies to the whole, then
// walkLight passes world points one at a time to a visitor. The shape, distance and extents of a
// light polyline all use that walk, so they agree on its geometry. Widths are reduced to half of
// the widest one.
struct Vertex {
  Vector3 at;
  double bulge = 0;
  int flags = 0;
  int face[4] = {0, 0, 0, 0}; // polyface indices, from 1; negative: an invisible edge
};

// A chain of vertices with bulges, in the plane of its OCS, into world coordinates.
Shape::Loop bulgedChain(const std::vector<Vertex>& vertices, bool closed, double chord, const Placement& ocs) {
  Shape::Loop out;
  if (vertices.empty()) return out;
  out.push_back(vertices.front().at);
  // The empty case has returned above; otherwise size() - 1 would wrap round. Four vertices give
  // three edges when open and four when closed.
  const std::size_t edges = closed ? vertices.size() : vertices.size() - 1;
  for (std::size_t i = 0; i < edges; ++i)
    appendBulge(out, vertices[i].at, vertices[(i + 1) % vertices.size()].at, vertices[i].bulge, chord);
  // Placement comes last because bulges are expanded in the plane of the OCS.
  for (Vector3& p : out) p = ocs.point(p);
  return out;
}

// The widest of a polyline's widths: constant (43), at its start and end (40, 41).
double widestOf(const EntityFields& f) {
  double widest = 0;
  for (const Field& field : f.all())
    if (field.code == 40 || field.code == 41 || field.code == 43) {
      const double w = std::abs(realOf(field));
      // A single infinite width would otherwise win over all the others.
      if (std::isfinite(w)) widest = std::max(widest, w);
    }
  return widest;
}

constexpr int kClosed = 1, k3dPolyline = 8, kPolygonMesh = 16, kClosedN = 32, kPolyfaceMesh = 64;
// These bits belong to a vertex's flags, not the polyline's: 16 marks a frame vertex here but a
// polygon mesh above.
constexpr int kFrameVertex = 16, kFaceRecord = 128, kMeshVertex = 64;

void meshShape(const std::vector<Vertex>& vertices, int flags, int m, int n, Shape& shape) {
  // The sizes are tested for sign before the casts, and multiplied as size_t so that large values
  // do not overflow int. A grid with too few vertices falls back to one path through them all.
  if (m < 1 || n < 1 || static_cast<std::size_t>(m) * static_cast<std::size_t>(n) > vertices.size()) {
    Shape::Loop all;
    for (const Vertex& v : vertices) all.push_back(v.at);
    if (!all.empty()) shape.paths.push_back(std::move(all));
    return;
  }
  // Vertices are stored row by row: with n = 3, at(1, 2) is vertex 5.
  const auto at = [&](int i, int j) { return vertices[static_cast<std::size_t>(i) * n + j].at; };
  for (int i = 0; i < m; ++i) {
    Shape::Loop row;
    for (int j = 0; j < n; ++j) row.push_back(at(i, j));
    // The N flag closes the rows, while kClosed, the M direction, closes the columns below.
    if ((flags & kClosedN) != 0) row.push_back(at(i, 0));
    shape.paths.push_back(std::move(row));
  }
  for (int j = 0; j < n; ++j) {
    Shape::Loop column;
    for (int i = 0; i < m; ++i) column.push_back(at(i, j));
    if ((flags & kClosed) != 0) column.push_back(at(0, j));
    shape.paths.push_back(std::move(column));
  }
}

void polyfaceShape(const std::vector<Vertex>& vertices, Shape& shape) {
  // Positions are collected in a pass of their own, because face indices count only these vertices
  // and not the face records.
  std::vector<Vector3> positions;
  for (const Vertex& v : vertices)
    if ((v.flags & kFaceRecord) == 0 || (v.flags & kMeshVertex) != 0) positions.push_back(v.at);
  for (const Vertex& v : vertices) {
    if ((v.flags & kFaceRecord) == 0 || (v.flags & kMeshVertex) != 0) continue;
    Shape::Loop face;
    for (const int index : v.face) {
      const auto i = static_cast<std::size_t>(std::abs(index));
      // Indices start at 1, and 0 is an unused corner. The face 1, 2, -3, 0 gives positions 0, 1
      // and 2, so an edge marked invisible is still drawn.
      if (i >= 1 && i <= positions.size()) face.push_back(positions[i - 1]);
    }
    if (face.empty()) continue;
    face.push_back(face.front());
    shape.paths.push_back(std::move(face));
  }
  // Without a usable face the positions are still shown, as one path.
  if (shape.paths.empty() && !positions.empty()) shape.paths.push_back(positions);
}

} // namespace

namespace {

// What a light polyline's chain needs besides its vertices: the first of each code, as the
// decoded fields read them, and the widest of its widths.
struct LightHeader {
  double elevation = 0;
  bool closed = false;
  Vector3 extrusion{0, 0, 1};
  double halfWidth = 0;
};

LightHeader lightHeader(std::span<const Tag> tags) {
  LightHeader h;
  // Set after the tests below, so the first field of a code decides even when its value could not
  // be used. Widths have no such flag, as the largest counts.
  bool seen38 = false, seen70 = false, seen210 = false;
  foldedFields(tags, [&](int code, std::size_t at, std::size_t count) {
    const Tag& t = tags[at];
    if (code == 38 && count == 1 && !seen38) h.elevation = parseReal(t.value()).value_or(0);
    if (code == 70 && count == 1 && !seen70) h.closed = (parseInteger(t.value()).value_or(0) & kClosed) != 0;
    if (code == 210 && !seen210 && count > 1) h.extrusion = pointOfTags(&t, count);
    if (code == 40 || code == 41 || code == 43) {
      const double w = std::abs(parseReal(t.value()).value_or(0));
      if (std::isfinite(w)) h.halfWidth = std::max(h.halfWidth, w / 2);
    }
    seen38 = seen38 || code == 38;
    seen70 = seen70 || code == 70;
    seen210 = seen210 || code == 210;
    return true;
  });
  return h;
}

// The chain of a light polyline in world coordinates, point by point as visit(point) takes
// them, read straight from its tags: memory stays that of one segment, however many vertices.
template <typename Visit>
void walkLight(std::span<const Tag> tags, const LightHeader& h, double chord, Visit visit) {
  const Placement ocs = objectCoordinateSystem(h.extrusion);
  bool any = false;
  Vector3 first, last;
  // A vertex's bulge follows its point, so a segment can only be drawn once the next vertex
  // arrives; last and bulge hold the pending start until then.
  double bulge = 0;
  std::vector<Vector3> arc;
  const auto segment = [&](const Vector3& to) {
    arc.clear();
    appendBulge(arc, last, to, bulge, chord);
    for (const Vector3& p : arc) visit(ocs.point(p));
  };
  foldedFields(tags, [&](int code, std::size_t at, std::size_t count) {
    if (code == 10) {
      const Vector3 p = count > 1 ? pointOfTags(&tags[at], count) : Vector3{};
      const Vector3 vertex{p.x, p.y, h.elevation};
      // Must run before last and bulge are replaced below, since it draws from the previous vertex
      // with that vertex's bulge.
      if (any) segment(vertex);
      else visit(ocs.point(first = vertex));
      any = true;
      last = vertex;
      bulge = 0;
    } else if (code == 42 && any && count == 1) {
      bulge = parseReal(tags[at].value()).value_or(0);
    }
    return true;
  });
  // The closing segment uses the bulge of the last vertex; first was saved before placement
  // because segment expects OCS points.
  if (any && h.closed) segment(first);
}

} // namespace

void lwpolylineShape(ShapeReader& reader, const EntityName& entity, const EntityFields&, Shape& shape) {
  const std::span<const Tag> tags = reader.database().tags(entity);
  const LightHeader h = lightHeader(tags);
  Shape::Loop chain;
  walkLight(tags, h, reader.chord(), [&](const Vector3& p) { chain.push_back(p); });
  if (!chain.empty()) shape.paths.push_back(std::move(chain));
  shape.halfWidth = h.halfWidth;
}

double lwpolylineDistance(ShapeReader& reader, const EntityName& entity, double x, double y) {
  const std::span<const Tag> tags = reader.database().tags(entity);
  const LightHeader h = lightHeader(tags);
  // Stays infinite when there are no vertices, and so does the result.
  double nearest = std::numeric_limits<double>::infinity();
  bool any = false;
  Vector3 last;
  walkLight(tags, h, reader.chord(), [&](const Vector3& p) {
    // The first point is measured as a segment from itself to itself, so a lone vertex has a
    // distance too.
    nearest = std::min(nearest, segmentDistance(x, y, any ? last : p, p));
    any = true;
    last = p;
  });
  // Anywhere within the width counts as a hit: 3 from the centre line with a half width of 5 gives
  // 0.
  return std::max(nearest - h.halfWidth, 0.0);
}

void polylineShape(ShapeReader& reader, const EntityName& entity, const EntityFields& f, Shape& shape) {
  const int flags = static_cast<int>(f.integer(70));
  std::vector<Vertex> vertices;
  double widest = 0;
  for (const EntityName& v : reader.database().subEntities(entity)) {
    if (reader.database().type(v) != "VERTEX") continue;
    const EntityFields vf(reader.database(), v);
    widest = std::max(widest, widestOf(vf));
    Vertex vertex{vf.point(10), vf.real(42), static_cast<int>(vf.integer(70)), {}};
    for (int i = 0; i < 4; ++i) vertex.face[i] = static_cast<int>(vf.integer(71 + i));
    vertices.push_back(vertex);
  }
  // Both meshes return before frame vertices are dropped, so face indices and grid positions refer
  // to the full vertex list.
  if ((flags & kPolyfaceMesh) != 0) return polyfaceShape(vertices, shape);
  if ((flags & kPolygonMesh) != 0)
    return meshShape(vertices, flags, static_cast<int>(f.integer(71)), static_cast<int>(f.integer(72)), shape);
  // A spline-fitted polyline is drawn through its fitted vertices, not its frame.
  if (std::any_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return (v.flags & kFrameVertex) == 0; }))
    std::erase_if(vertices, [](const Vertex& v) { return (v.flags & kFrameVertex) != 0; });
  const bool closed = (flags & kClosed) != 0;
  if ((flags & k3dPolyline) != 0) {
    // 3D vertices are already in world coordinates, hence the identity placement, and their edges
    // are straight.
    for (Vertex& v : vertices) v.bulge = 0;
    Shape::Loop chain = bulgedChain(vertices, closed, reader.chord(), Placement{});
    if (!chain.empty()) shape.paths.push_back(std::move(chain));
    return;
  }
  const double elevation = f.point(10).z;
  // The polyline's own 10 carries the elevation, which replaces whatever z the vertices have
  // before the chain is placed.
  for (Vertex& v : vertices) v.at.z = elevation;
  Shape::Loop chain = bulgedChain(vertices, closed, reader.chord(), objectCoordinateSystem(f.extrusion()));
  if (!chain.empty()) shape.paths.push_back(std::move(chain));
  shape.halfWidth = std::max(widestOf(f), widest) / 2;
}

Extents lwpolylineExtents(ShapeReader& reader, const EntityName& entity) {
  // As extentsOf the shape: with a width, the corners of each segment offset to both sides.
  const std::span<const Tag> tags = reader.database().tags(entity);
  const LightHeader h = lightHeader(tags);
  Extents e;
  const auto include = [&](const Vector3& p) {
    // The first point sets both corners, so the initial values of min and max never take part.
    if (e.empty) {
      e.min = e.max = p;
      e.empty = false;
      return;
    }
    e.min = {std::min(e.min.x, p.x), std::min(e.min.y, p.y), std::min(e.min.z, p.z)};
    e.max = {std::max(e.max.x, p.x), std::max(e.max.y, p.y), std::max(e.max.z, p.z)};
  };
  std::size_t count = 0;
  Vector3 last;
  walkLight(tags, h, reader.chord(), [&](const Vector3& p) {
    if (h.halfWidth <= 0) include(p);
    else if (count > 0) {
      // Each pair of neighbouring points is measured as a small shape of its own, so the whole
      // chain need not be held in memory.
      Shape segment;
      segment.paths.push_back({last, p});
      segment.halfWidth = h.halfWidth;
      const Extents corners = extentsOf(segment);
      include(corners.min);
      include(corners.max);
    }
    ++count;
    last = p;
  });
  // A single point forms no segment, so nothing was included above and its width is measured here.
  if (h.halfWidth > 0 && count == 1) {
    Shape lone;
    lone.paths.push_back({last});
    lone.halfWidth = h.halfWidth;
    return extentsOf(lone);
  }
  return e;
}

} // namespace cadhost
