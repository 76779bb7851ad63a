// The shape of kinds whose own geometry is not read here (proxy entities, surfaces, sections):
// what their proxy graphics draw. The graphics are the bytes of the 310 tags after their size
// (92, or 160 in later versions): a 32-bit size and count, then records of a 32-bit size and type,
// little-endian, points as three doubles in world coordinates.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {
namespace {

static_assert(std::endian::native == std::endian::little, "proxy graphics are read as little-endian");

// More is not read: the graphics of one object are small.
constexpr std::size_t kMostBytes = 64u << 20;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of the 310 tags right after the first size tag; empty when there are none.
std::vector<std::uint8_t> graphicsBytes(std::span<const Tag> tags) {
  std::vector<std::uint8_t> bytes;
  const auto size = std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 92 || t.code == 160; });
  for (auto t = size == tags.end() ? size : size + 1; t != tags.end() && t->code == 310; ++t) {
    const std::string_view hex = t->value();
    if (bytes.size() + hex.size() / 2 > kMostBytes) return {};
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
      if (high < 0 || low < 0) return {};
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
  }
  return bytes;
}

class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool has(std::size_t bytes) const { return at_ <= data_.size() && data_.size() - at_ >= bytes; }
  std::uint32_t u32() { return take<std::uint32_t>(); }
  double real() { return take<double>(); }
  Vector3 point() {
    const double x = real(), y = real();
    return {x, y, real()};
  }
  // count points, if the data holds them.
  std::optional<std::vector<Vector3>> points(std::uint64_t count) {
    if (count > data_.size() / 24 || !has(static_cast<std::size_t>(count) * 24)) return std::nullopt;
    std::vector<Vector3> out;
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(point());
    return out;
  }

private:
  template <typename T>
  T take() {
    T value{};
    if (!has(sizeof value)) return value;
    std::memcpy(&value, data_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

bool finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The arc of the circle round center in the plane of normal, from start through sweep radians.
Shape::Loop arcPoints(const Vector3& center, double radius, const Vector3& normal, const Vector3& start, double sweep) {
  const Vector3 n = unit(normal);
  Vector3 x = unit(start - n * dot(start, n));
  if (norm(x) == 0) x = objectCoordinateSystem(n).ax;
  const Vector3 y = cross(n, x);
  const int steps = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / (2 * std::numbers::pi) * 72), 4.0, 72.0));
  Shape::Loop out;
  for (int i = 0; i <= steps; ++i) {
    const double t = sweep * i / steps;
    out.push_back(center + x * (radius * std::cos(t)) + y * (radius * std::sin(t)));
  }
  return out;
}

void read(std::span<const std::uint8_t> bytes, Shape& shape) {
  enum : std::uint32_t {
    kExtents = 1, kCircle = 2, kCircle3p = 3, kArc = 4, kArc3p = 5, kPolyline = 6, kPolygon = 7, kMesh = 8,
    kShell = 9, kText = 10, kText2 = 11, kXline = 12, kRay = 13, kPushMatrix = 29, kPushMatrix2 = 30,
    kPopMatrix = 31, kPolylineWithNormals = 32, kUnicodeText = 36, kUnicodeText2 = 38,
  };
  std::vector<Placement> matrices{Placement{}};
  Shape drawn, extents;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    Reader head(bytes.subspan(at, 8));
    const std::uint32_t size = head.u32(), type = head.u32();
    if (size < 8 || size > bytes.size() - at) break;
    Reader r(bytes.subspan(at + 8, size - 8));
    at += size;
    const Placement& m = matrices.back();
    const auto placed = [&](Shape::Loop loop) {
      for (Vector3& p : loop) p = m.point(p);
      std::erase_if(loop, [](const Vector3& p) { return !finite(p); });
      return loop;
    };
    const auto path = [&](Shape::Loop loop) {
      loop = placed(std::move(loop));
      if (!loop.empty()) drawn.paths.push_back(std::move(loop));
    };
    switch (type) {
    case kExtents:
      if (r.has(48)) extents.points = placed({r.point(), r.point()});
      break;
    case kCircle:
    case kArc: {
      if (!r.has(type == kCircle ? 56 : 88)) break;
      const Vector3 center = r.point();
      const double radius = r.real();
      const Vector3 normal = r.point();
      const Vector3 start = type == kArc ? r.point() : objectCoordinateSystem(normal).ax;
      const double sweep = type == kArc ? r.real() : 2 * std::numbers::pi;
      if (std::isfinite(radius) && radius > 0 && std::isfinite(sweep) && norm(normal) > 0)
        path(arcPoints(center, radius, normal, start, std::clamp(sweep, -2 * std::numbers::pi, 2 * std::numbers::pi)));
      break;
    }
    case kCircle3p:
    case kArc3p:
      if (auto points = r.points(3)) path(std::move(*points));
      break;
    case kPolyline:
    case kPolygon:
    case kPolylineWithNormals:
      if (!r.has(4)) break;
      if (auto points = r.points(r.u32())) {
        if (type == kPolygon && !points->empty()) points->push_back(points->front());
        path(std::move(*points));
      }
      break;
    case kMesh: {
      if (!r.has(8)) break;
      const std::uint64_t rows = r.u32(), columns = r.u32();
      if (auto points = r.points(rows * columns)) path(std::move(*points));
      break;
    }
    case kShell:
      // A body seen from above: the outline round its vertices.
      if (!r.has(4)) break;
      if (auto points = r.points(r.u32())) {
        Shape::Loop hull = hullOf(placed(std::move(*points)));
        if (!hull.empty()) drawn.areas.push_back({std::move(hull)});
      }
      break;
    case kText:
    case kText2:
    case kUnicodeText:
    case kUnicodeText2:
      if (r.has(24)) path({r.point()});
      break;
    case kXline:
    case kRay:
      if (r.has(48)) {
        const Vector3 a = m.point(r.point()), b = m.point(r.point());
        if (finite(a) && finite(b) && norm(b - a) > 0) drawn.lines.push_back({a, b - a, type == kXline});
      }
      break;
    case kPushMatrix:
    case kPushMatrix2: {
      if (!r.has(128)) break;
      double v[16];
      for (double& value : v) value = r.real();
      // Rows of a matrix that takes column vectors, its translation in the last column.
      const Placement pushed{{v[3], v[7], v[11]}, {v[0], v[4], v[8]}, {v[1], v[5], v[9]}, {v[2], v[6], v[10]}};
      if (matrices.size() < 1024) matrices.push_back(matrices.back().after(pushed));
      break;
    }
    case kPopMatrix:
      if (matrices.size() > 1) matrices.pop_back();
      break;
    default: break;
    }
  }
  shape.add(drawn.empty() ? extents : drawn, Placement{});
}

} // namespace

void proxyShape(ShapeReader& reader, const EntityName& entity, const EntityFields&, Shape& shape) {
  const std::vector<std::uint8_t> bytes = graphicsBytes(reader.database().tags(entity));
  read(bytes, shape);
}

} // namespace cadhost
