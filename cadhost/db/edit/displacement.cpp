#include "cadhost/db/edit/displacement.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "cadhost/dxf/numbers.h"

namespace cadhost {

namespace {

Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 unit(const Vector3& v) {
  const double length = std::sqrt(dot(v, v));
  return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// A world offset in the coordinate system of an extrusion (the arbitrary axis algorithm).
Vector3 intoOcs(const Vector3& offset, const Vector3& extrusion) {
  if (extrusion == Vector3{0, 0, 1} || dot(extrusion, extrusion) == 0) return offset;
  const Vector3 az = unit(extrusion);
  const Vector3 ax = unit(std::fabs(az.x) < 1.0 / 64 && std::fabs(az.y) < 1.0 / 64 ? cross({0, 1, 0}, az)
                                                                                  : cross({0, 0, 1}, az));
  const Vector3 ay = unit(cross(az, ax));
  return {dot(offset, ax), dot(offset, ay), dot(offset, az)};
}

enum class Frame { none, world, ocs, ocsFlat, elevation };

double realOf(const Tag& tag) { return parseReal(tag.value()).value_or(0); }

// A point's tags at i: x, then y (code + 10) and z (code + 20). They follow x at once, but a
// file of the oldest versions writes a line's points as 10 11 20 21: each coordinate is looked
// for by its code among the coordinates that follow, up to the next point of the same code.
struct PointAt {
  std::size_t x = 0;
  std::optional<std::size_t> y, z;
};

bool isPointStart(int code) {
  return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || (code >= 1010 && code <= 1013);
}

bool isCoordinate(int code) {
  return (code >= 10 && code <= 39) || (code >= 110 && code <= 139) || (code >= 210 && code <= 239) ||
         (code >= 1010 && code <= 1039);
}

PointAt pointAt(std::span<const Tag> t, std::size_t i) {
  PointAt p{i, {}, {}};
  const int code = t[i].code;
  for (std::size_t k = i + 1; k < t.size() && isCoordinate(t[k].code) && t[k].code != code; ++k) {
    if (!p.y && t[k].code == code + 10) p.y = k;
    else if (p.y && !p.z && t[k].code == code + 20) p.z = k;
    if (p.z) break;
  }
  return p;
}

std::optional<Vector3> extrusionOf(std::span<const Tag> t) {
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i].code == 1001) break;
    if (t[i].code == 210) {
      const PointAt p = pointAt(t, i);
      return Vector3{realOf(t[i]), p.y ? realOf(t[*p.y]) : 0, p.z ? realOf(t[*p.z]) : 0};
    }
  }
  return std::nullopt;
}

int intOf(std::span<const Tag> t, int code) {
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i].code == code) return static_cast<int>(parseInteger(t[i].value()).value_or(0));
  return 0;
}

// Which frame each point of an entity is in, read in one walk over its tags: a few kinds keep
// state (the boundary paths of a HATCH, the nested data of a MULTILEADER, the embedded object
// after 101).
class PointRules {
public:
  PointRules(std::string_view type, const ParentFrame& parent, std::span<const Tag> t)
      : type_(type), parentFlags_(type == "POLYLINE" ? intOf(t, 70) : parent.polylineFlags),
        vertexFlags_(type == "VERTEX" ? intOf(t, 70) : 0) {}

  // Called for every tag in order; returns the frame of a point starting at this tag.
  Frame see(const Tag& tag) {
    const int code = tag.code;
    if (code == 1001) xdata_ = true;
    if (xdata_) return code == 1011 ? Frame::world : Frame::none;
    if (code == 100) subclass_ = trimBlanks(tag.value());
    if (code == 101) embedded_ = true;
    if (type_ == "HATCH") return hatch(tag);
    if (type_ == "MULTILEADER" || type_ == "MLEADER") return multileader(tag);
    if (!isPointStart(code)) return Frame::none;
    return plain(code);
  }

  bool inBlockMatrix(const Tag& tag) const { return matrixIndex_ >= 0 && tag.code == 47; }
  int takeMatrixIndex() { return matrixIndex_ >= 0 && matrixIndex_ < 16 ? matrixIndex_++ : -1; }

private:
  Frame plain(int code) {
    const std::string_view t = type_;
    // A 3DLINE is a line of the oldest versions.
    if (t == "LINE" || t == "3DLINE") return code == 10 || code == 11 ? Frame::world : Frame::none;
    if (t == "POINT" || t == "ELLIPSE" || t == "IMAGE" || t == "WIPEOUT" || t == "XLINE" || t == "RAY" ||
        t == "TOLERANCE" || t.ends_with("UNDERLAY"))
      return code == 10 ? Frame::world : Frame::none;
    // A table is drawn by its block at its insertion point, as an insert is.
    if (t == "CIRCLE" || t == "ARC" || t == "INSERT" || t == "SHAPE" || t == "ACAD_TABLE")
      return code == 10 ? Frame::ocs : Frame::none;
    // An OLE frame's two corners.
    if (t == "OLE2FRAME") return code == 10 || code == 11 ? Frame::world : Frame::none;
    if (t == "TEXT" || t == "ATTRIB" || t == "ATTDEF") {
      if (embedded_) return Frame::none;
      return code == 10 || code == 11 ? Frame::ocs : Frame::none;
    }
    if (t == "MTEXT") {
      // The embedded object repeats the direction (10) and the insertion point (11).
      if (embedded_) return code == 11 ? Frame::world : Frame::none;
      return code == 10 ? Frame::world : Frame::none;
    }
    if (t == "SOLID" || t == "TRACE") return code >= 10 && code <= 13 ? Frame::ocs : Frame::none;
    if (t == "3DFACE") return code >= 10 && code <= 13 ? Frame::world : Frame::none;
    if (t == "SPLINE" || t == "LIGHT") return code == 10 || code == 11 ? Frame::world : Frame::none;
    if (t == "HELIX") return code == 10 || code == 11 ? Frame::world : Frame::none;
    if (t == "LEADER" || t == "MESH") return code == 10 ? Frame::world : Frame::none;
    if (t == "MLINE") return code == 10 || code == 11 ? Frame::world : Frame::none;
    if (t == "LWPOLYLINE") return code == 10 ? Frame::ocsFlat : Frame::none;
    if (t == "POLYLINE")
      return code == 10 && (parentFlags_ & (8 | 16 | 64)) == 0 ? Frame::elevation : Frame::none;
    if (t == "VERTEX") {
      if (code != 10) return Frame::none;
      if ((parentFlags_ & (8 | 16 | 64)) == 0) return Frame::ocs;
      // A face record of a polyface mesh has no position.
      const bool faceRecord = (vertexFlags_ & 128) != 0 && (vertexFlags_ & 64) == 0;
      return faceRecord ? Frame::none : Frame::world;
    }
    if (t == "DIMENSION" || t == "ARC_DIMENSION" || t == "LARGE_RADIAL_DIMENSION") {
      if (code == 10 || code == 13 || code == 14 || code == 15 || code == 17) return Frame::world;
      if (code == 11 || code == 12) return Frame::ocs;
      if (code == 16) return subclass_ == "AcDbArcDimension" ? Frame::world : Frame::ocs;
    }
    return Frame::none;
  }

  Frame hatch(const Tag& tag) {
    const int code = tag.code;
    if (subclass_ != "AcDbHatch") return Frame::none;
    const auto integer = [&] { return static_cast<int>(parseInteger(tag.value()).value_or(0)); };
    switch (code) {
    case 91: inPaths_ = true; return Frame::none;
    case 92: polylinePath_ = (integer() & 2) != 0; edge_ = 0; return Frame::none;
    case 72: if (inPaths_ && !polylinePath_) edge_ = integer(); return Frame::none;
    case 75: inPaths_ = false; return Frame::none;
    case 98: inSeeds_ = true; return Frame::none;
    default: break;
    }
    if (code == 10) {
      if (!seenElevation_ && !inPaths_ && !inSeeds_) {
        seenElevation_ = true;
        return Frame::elevation;
      }
      return inPaths_ || inSeeds_ ? Frame::ocsFlat : Frame::none;
    }
    // An ellipse edge's 11 is its major axis; a line's end and a spline's fit points move.
    if (code == 11) return inPaths_ && edge_ != 3 ? Frame::ocsFlat : Frame::none;
    return Frame::none;
  }

  Frame multileader(const Tag& tag) {
    const int code = tag.code;
    const std::string_view v = code >= 300 && code <= 305 ? trimBlanks(tag.value()) : std::string_view{};
    if (code == 300 && v == "CONTEXT_DATA{") depth_ = 1;
    else if (code == 302 && v == "LEADER{") depth_ = 2;
    else if (code == 304 && v == "LEADER_LINE{") depth_ = 3;
    else if (code == 305) depth_ = 2;
    else if (code == 303) depth_ = 1;
    else if (code == 301) depth_ = 0;
    // The block's transformation: 16 values of 47, row by row.
    if (depth_ == 1 && code == 47 && matrixIndex_ < 0) matrixIndex_ = 0;
    if (depth_ == 1 && code != 47 && matrixIndex_ >= 16) matrixIndex_ = -1;
    if (!isPointStart(code)) return Frame::none;
    switch (depth_) {
    case 1: return code == 10 || code == 12 || code == 15 || code == 110 ? Frame::world : Frame::none;
    case 2: return code == 10 || code == 12 || code == 13 ? Frame::world : Frame::none;
    case 3: return code == 10 || code == 11 || code == 12 ? Frame::world : Frame::none;
    default: return Frame::none;
    }
  }

  std::string_view type_;
  std::string_view subclass_;
  int parentFlags_ = 0;
  int vertexFlags_ = 0;
  bool xdata_ = false, embedded_ = false;
  bool inPaths_ = false, polylinePath_ = false, inSeeds_ = false, seenElevation_ = false;
  int edge_ = 0;
  int depth_ = 0;
  int matrixIndex_ = -1;
};

} // namespace

bool canBeMoved(std::string_view type) {
  static constexpr std::string_view kMovable[] = {
      "LINE",  "3DLINE", "POINT",  "ELLIPSE", "IMAGE",     "WIPEOUT",   "XLINE",   "RAY",        "TOLERANCE",
      "CIRCLE", "ARC",   "INSERT",  "SHAPE",     "ACAD_TABLE", "OLE2FRAME", "TEXT",    "ATTRIB",
      "ATTDEF", "MTEXT", "SOLID",   "TRACE",     "3DFACE",    "SPLINE",  "LIGHT",      "HELIX",
      "LEADER", "MESH",  "MLINE",   "LWPOLYLINE", "POLYLINE", "VERTEX",  "SEQEND",     "DIMENSION",
      "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "HATCH", "MULTILEADER", "MLEADER"};
  if (type.ends_with("UNDERLAY")) return true;
  return std::find(std::begin(kMovable), std::end(kMovable), type) != std::end(kMovable);
}

ParentFrame frameOf(std::span<const Tag> tags) {
  ParentFrame frame;
  frame.extrusion = extrusionOf(tags).value_or(Vector3{0, 0, 1});
  frame.polylineFlags = intOf(tags, 70);
  return frame;
}

void displace(Database::Impl& db, std::vector<Tag>& tags, const Vector3& offset, const ParentFrame& parent) {
  if (tags.empty() || offset == Vector3{}) return;
  const std::string_view type = trimBlanks(tags[0].value());
  // A vertex lies in its polyline's system; everything else in its own.
  const Vector3 extrusion =
      type == "VERTEX" ? parent.extrusion : extrusionOf(tags).value_or(Vector3{0, 0, 1});
  const Vector3 ocs = intoOcs(offset, extrusion);
  const auto shift = [&](std::size_t at, double by) {
    if (by != 0) tags[at] = db.makeTag(tags[at].code, formatReal(realOf(tags[at]) + by));
  };
  PointRules rules(type, parent, tags);
  std::vector<double> matrix;
  bool lwElevation = false;
  std::size_t firstVertex = 0;
  // Coordinates already moved as part of an earlier point, and tags to add once the walk is
  // done (a z that a point without one gains, the elevation of a light-weight polyline).
  std::vector<bool> taken(tags.size(), false);
  std::vector<std::pair<std::size_t, Tag>> added;
  for (std::size_t i = 1; i < tags.size(); ++i) {
    const Frame frame = rules.see(tags[i]);
    if (taken[i]) continue;
    if (rules.inBlockMatrix(tags[i])) {
      // The block's matrix F, row by row, maps block points as column vectors (its translation
      // is the fourth column): moved by d it is T(d) * F, so row i adds d_i times the last row.
      const int index = rules.takeMatrixIndex();
      if (index >= 0) matrix.push_back(realOf(tags[i]));
      if (index == 15) {
        const std::size_t first = i - 15;
        const double d[3] = {offset.x, offset.y, offset.z};
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 4; ++col)
            shift(first + static_cast<std::size_t>(row * 4 + col), d[row] * matrix[static_cast<std::size_t>(12 + col)]);
        matrix.clear();
      }
      continue;
    }
    if (type == "LWPOLYLINE" && tags[i].code == 38) {
      lwElevation = true;
      shift(i, ocs.z);
      continue;
    }
    if (frame == Frame::none || !isPointStart(tags[i].code)) continue;
    const PointAt p = pointAt(tags, i);
    const Vector3 by = frame == Frame::world ? offset : ocs;
    if (type == "LWPOLYLINE" && firstVertex == 0) firstVertex = i;
    if (p.y) taken[*p.y] = true;
    if (p.z) taken[*p.z] = true;
    if (frame != Frame::elevation) {
      shift(p.x, by.x);
      if (p.y) shift(*p.y, by.y);
    }
    if (frame == Frame::ocsFlat) continue;
    if (p.z) {
      shift(*p.z, by.z);
    } else if (p.y && by.z != 0 && !(type == "VERTEX" && frame == Frame::ocs)) {
      // A point written without z lies at z 0; moved off that plane it gets one.
      added.emplace_back(*p.y + 1, db.makeTag(tags[i].code + 20, formatReal(by.z)));
    }
  }
  // A light-weight polyline without an elevation gets one when it moves along its normal.
  if (type == "LWPOLYLINE" && !lwElevation && ocs.z != 0 && firstVertex != 0)
    added.emplace_back(firstVertex, db.makeTag(38, formatReal(ocs.z)));
  std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [at, tag] : added) tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), tag);
}

} // namespace cadhost
