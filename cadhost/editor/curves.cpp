/*
 * Turns arcs, bulged segments, ellipses and B-splines into chains of points. The three append
 * functions add to the caller's vector without clearing it, so one path can be built up over
 * several calls; appendBulge omits its first point for that reason, while appendArc and
 * appendEllipse emit theirs. Those three take their number of steps from chordsFor, whereas
 * splinePoints derives its own from the count of control points.
 */
#include "cadhost/editor/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cadhost/editor/geometry.h"

namespace cadhost {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// How many chords a sweep of the circle of this radius needs.
int chordsFor(double sweep, double radius, double chord) {
  constexpr int kMostPerTurn = 1024, kLeastPerTurn = 16;
  // The negated comparison also catches a NaN radius, which then gets a single chord.
  if (!(radius > 0) || !std::isfinite(radius)) return 1;
  // Capping the tolerance at the radius keeps the argument of acos between 0 and 1.
  const double allowed = chord > 0 ? std::min(chord, radius) : radius * 1e-3;
  // A chord spanning an angle s leaves the circle by radius * (1 - cos(s / 2)), solved here for s.
  // Radius 10 and tolerance 0.01 give 2 * acos(0.999), about 0.0894 rad, so a quarter turn takes
  // 18 chords.
  double step = 2 * std::acos(1 - allowed / radius);
  // The lower bound also keeps step above zero when the tolerance is too small to change 1 in the
  // subtraction.
  step = std::clamp(step, kTwoPi / kMostPerTurn, kTwoPi / kLeastPerTurn);
  return std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / step)));
}

} // namespace

void appendArc(std::vector<Vector3>& out, const Vector3& center, double radius, double start, double end,
               double chord) {
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  start = std::fmod(start, kTwoPi);
  end = std::fmod(end, kTwoPi);
  // Equal angles mean a full turn: 0 to 2 pi reduces to 0 to 0 and becomes 0 to 2 pi again. An arc
  // from 270 to 90 degrees runs from 270 to 450.
  if (end <= start) end += kTwoPi;
  const auto at = [&](double a) { return Vector3{center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z}; };
  out.push_back(at(start));
  double from = start;
  const double quarter = std::numbers::pi / 2;
  while (from < end) {
    // Ends each piece at the next multiple of 90 degrees: 30 to 200 splits into 30-90, 90-180 and
    // 180-200. The small addend matters when from / quarter rounds to just below a whole number;
    // the boundary found would then be from itself and the loop would stand still.
    const double to = std::min(end, (std::floor(from / quarter + 1e-12) + 1) * quarter);
    const int n = chordsFor(to - from, radius, chord);
    for (int i = 1; i <= n; ++i) out.push_back(at(from + (to - from) * i / n));
    from = to;
  }
}

void appendBulge(std::vector<Vector3>& out, const Vector3& a, const Vector3& b, double bulge, double chord) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double d = std::hypot(dx, dy);
  // A flat bulge would divide by nearly zero below, and coinciding ends give the chord no
  // direction.
  if (!std::isfinite(bulge) || std::abs(bulge) < 1e-12 || d == 0) {
    out.push_back(b);
    return;
  }
  // The center lies off the chord's midpoint along its left normal.
  const double offset = (1 - bulge * bulge) / (4 * bulge);
  const Vector3 center{(a.x + b.x) / 2 - dy * offset, (a.y + b.y) / 2 + dx * offset, a.z};
  const double radius = d * (1 + bulge * bulge) / (4 * std::abs(bulge));
  // The sign carries the direction, positive being counter-clockwise. From (0,0) to (2,0) with
  // bulge 1, the center is (1,0), the radius 1 and the sweep pi, passing through (1,-1).
  const double sweep = 4 * std::atan(bulge);
  const double start = std::atan2(a.y - center.y, a.x - center.x);
  const int n = chordsFor(sweep, radius, chord);
  for (int i = 1; i < n; ++i) {
    const double t = start + sweep * i / n;
    out.push_back({center.x + radius * std::cos(t), center.y + radius * std::sin(t), a.z});
  }
  // The end is copied rather than computed, so rounding opens no gap before the next segment.
  out.push_back(b);
}

void appendEllipse(std::vector<Vector3>& out, const Vector3& center, const Vector3& major, const Vector3& minor,
                   double start, double end, double chord) {
  if (!std::isfinite(start) || !std::isfinite(end) || end - start > 4 * kTwoPi) return;
  const int n = chordsFor(end - start, std::max(norm(major), norm(minor)), chord);
  for (int i = 0; i <= n; ++i) {
    const double t = start + (end - start) * i / n;
    out.push_back(center + major * std::cos(t) + minor * std::sin(t));
  }
}

std::vector<Vector3> splinePoints(int degree, std::span<const Vector3> control, std::span<const double> knots,
                                  std::span<const double> weights) {
  const auto n = static_cast<int>(control.size());
  if (degree < 1 || n < degree + 1 || degree > 32) return {control.begin(), control.end()};
  std::vector<double> k(knots.begin(), knots.end());
  const auto knotsFit = [&] {
    if (k.size() != static_cast<std::size_t>(n + degree + 1)) return false;
    for (std::size_t i = 1; i < k.size(); ++i)
      if (!(k[i] >= k[i - 1])) return false;
    // The curve is defined between these two knots, so they must enclose a real interval.
    return k[static_cast<std::size_t>(n)] > k[static_cast<std::size_t>(degree)];
  };
  if (!knotsFit()) {
    k.assign(static_cast<std::size_t>(n + degree + 1), 0.0);
    for (int i = 0; i < n + degree + 1; ++i) k[static_cast<std::size_t>(i)] = std::clamp(i - degree, 0, n - degree);
  }
  const bool rational = weights.size() == control.size();
  const double low = k[static_cast<std::size_t>(degree)], high = k[static_cast<std::size_t>(n)];
  const int samples = std::clamp(16 * n, 64, 4096);
  std::vector<Vector3> out;
  out.reserve(static_cast<std::size_t>(samples) + 1);
  std::vector<Vector3> d(static_cast<std::size_t>(degree) + 1);
  std::vector<double> w(static_cast<std::size_t>(degree) + 1);
  for (int s = 0; s <= samples; ++s) {
    const double u = low + (high - low) * s / samples;
    // de Boor on homogeneous points.
    int span = degree;
    while (span < n - 1 && k[static_cast<std::size_t>(span + 1)] <= u) ++span;
    for (int j = 0; j <= degree; ++j) {
      const auto i = static_cast<std::size_t>(span - degree + j);
      w[static_cast<std::size_t>(j)] = rational ? weights[i] : 1.0;
      d[static_cast<std::size_t>(j)] = control[i] * w[static_cast<std::size_t>(j)];
    }
    // j runs downward because each entry needs its left neighbor's value from the previous round.
    for (int r = 1; r <= degree; ++r)
      for (int j = degree; j >= r; --j) {
        const double left = k[static_cast<std::size_t>(span - degree + j)];
        const double right = k[static_cast<std::size_t>(span + 1 + j - r)];
        const double a = right > left ? (u - left) / (right - left) : 0;
        const auto jj = static_cast<std::size_t>(j);
        d[jj] = d[jj - 1] * (1 - a) + d[jj] * a;
        w[jj] = w[jj - 1] * (1 - a) + w[jj] * a;
      }
    const double weight = w[static_cast<std::size_t>(degree)];
    // Leaves homogeneous coordinates; a zero weight keeps the undivided point instead of dividing
    // by zero.
    out.push_back(weight != 0 ? d[static_cast<std::size_t>(degree)] * (1 / weight) : d[static_cast<std::size_t>(degree)]);
  }
  return out;
}

} // namespace cadhost
