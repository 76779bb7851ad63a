/*
 * Samples arcs, bulged segments, ellipses and B-splines into points, and interpolates a cubic
 * curve through given fit points. The append functions extend a path the caller owns, with
 * chordsFor setting how finely. fitPointCurve builds knots and end control points, gets the inner
 * control points from a linear system filled by basisFunctions and reduced by solve, then hands
 * the result to splinePoints for sampling. Where no curve can be computed, the spline functions
 * return the points they hold as a plain polyline.
 */
#include "cadhost/editor/geometry/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cadhost/editor/geometry/geometry.h"

namespace cadhost {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// How many chords a sweep of the circle of this radius needs.
int chordsFor(double sweep, double radius, double chord) {
  constexpr int kMostPerTurn = 1024, kLeastPerTurn = 16;
  if (!(radius > 0) || !std::isfinite(radius)) return 1;
  // A tolerance that is zero, negative or NaN falls to the relative one.
  const double allowed = chord > 0 ? std::min(chord, radius) : radius * 1e-3;
  double step = 2 * std::acos(1 - allowed / radius);
  // Between 16 and 1024 chords make a full turn, whatever the tolerance. A radius of 1 with
  // tolerance 0.5 would ask for about 2.09 rad a step and is held to 0.39.
  step = std::clamp(step, kTwoPi / kMostPerTurn, kTwoPi / kLeastPerTurn);
  return std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / step)));
}

} // namespace

void appendArc(std::vector<Vector3>& out, const Vector3& center, double radius, double start, double end,
               double chord) {
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  start = std::fmod(start, kTwoPi);
  end = std::fmod(end, kTwoPi);
  if (end <= start) end += kTwoPi;
  const auto at = [&](double a) { return Vector3{center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z}; };
  // Only the very first point is added here; each piece below starts at i = 1, since its start is
  // already in the list.
  out.push_back(at(start));
  double from = start;
  const double quarter = std::numbers::pi / 2;
  while (from < end) {
    const double to = std::min(end, (std::floor(from / quarter + 1e-12) + 1) * quarter);
    const int n = chordsFor(to - from, radius, chord);
    for (int i = 1; i <= n; ++i) out.push_back(at(from + (to - from) * i / n));
    from = to;
  }
}

void appendBulge(std::vector<Vector3>& out, const Vector3& a, const Vector3& b, double bulge, double chord) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double d = std::hypot(dx, dy);
  // Both the offset and the radius divide by the bulge, so a nearly straight segment must leave
  // here.
  if (!std::isfinite(bulge) || std::abs(bulge) < 1e-12 || d == 0) {
    out.push_back(b);
    return;
  }
  // The center lies off the chord's midpoint along its left normal.
  const double offset = (1 - bulge * bulge) / (4 * bulge);
  // (-dy, dx) is the chord's left normal with the chord's length, so offset is a fraction of that
  // length. Bulge 0.5 gives 0.75 / 2 = 0.375, a center left of the chord; a bulge above 1 makes it
  // negative and the arc larger than a half circle.
  const Vector3 center{(a.x + b.x) / 2 - dy * offset, (a.y + b.y) / 2 + dx * offset, a.z};
  const double radius = d * (1 + bulge * bulge) / (4 * std::abs(bulge));
  const double sweep = 4 * std::atan(bulge);
  const double start = std::atan2(a.y - center.y, a.x - center.x);
  const int n = chordsFor(sweep, radius, chord);
  for (int i = 1; i < n; ++i) {
    const double t = start + sweep * i / n;
    out.push_back({center.x + radius * std::cos(t), center.y + radius * std::sin(t), a.z});
  }
  out.push_back(b);
}

void appendEllipse(std::vector<Vector3>& out, const Vector3& center, const Vector3& major, const Vector3& minor,
                   double start, double end, double chord) {
  // A range of more than four turns adds nothing at all; the limit also bounds the number of
  // points.
  if (!std::isfinite(start) || !std::isfinite(end) || end - start > 4 * kTwoPi) return;
  // The longer axis stands in for the radius, and the steps are even in t, not in length along the
  // curve.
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
    // Written as a negation so that a NaN knot fails the test too.
    for (std::size_t i = 1; i < k.size(); ++i)
      if (!(k[i] >= k[i - 1])) return false;
    return k[static_cast<std::size_t>(n)] > k[static_cast<std::size_t>(degree)];
  };
  if (!knotsFit()) {
    k.assign(static_cast<std::size_t>(n + degree + 1), 0.0);
    // Repeats the end knots so that the curve starts and ends on its outer control points. Degree
    // 3 with 5 points gives 0 0 0 0 1 2 2 2 2.
    for (int i = 0; i < n + degree + 1; ++i) k[static_cast<std::size_t>(i)] = std::clamp(i - degree, 0, n - degree);
  }
  const bool rational = weights.size() == control.size();
  const double low = k[static_cast<std::size_t>(degree)], high = k[static_cast<std::size_t>(n)];
  // Five control points give 80 steps and so 81 points; three would give 48 and are raised to 64.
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
    // Only the degree + 1 control points ending at index span affect u. Stopping span at n - 1
    // keeps these indices in range when u reaches the upper end.
    for (int j = 0; j <= degree; ++j) {
      const auto i = static_cast<std::size_t>(span - degree + j);
      w[static_cast<std::size_t>(j)] = rational ? weights[i] : 1.0;
      d[static_cast<std::size_t>(j)] = control[i] * w[static_cast<std::size_t>(j)];
    }
    for (int r = 1; r <= degree; ++r)
      for (int j = degree; j >= r; --j) {
        const double left = k[static_cast<std::size_t>(span - degree + j)];
        const double right = k[static_cast<std::size_t>(span + 1 + j - r)];
        // Repeated knots can make the interval empty; the ratio is then 0 rather than a division
        // by zero.
        const double a = right > left ? (u - left) / (right - left) : 0;
        const auto jj = static_cast<std::size_t>(j);
        d[jj] = d[jj - 1] * (1 - a) + d[jj] * a;
        w[jj] = w[jj - 1] * (1 - a) + w[jj] * a;
      }
    const double weight = w[static_cast<std::size_t>(degree)];
    out.push_back(weight != 0 ? d[static_cast<std::size_t>(degree)] * (1 / weight) : d[static_cast<std::size_t>(degree)]);
  }
  return out;
}

namespace {

// The p + 1 basis functions of degree p that are not zero at u in the knot span.
void basisFunctions(const std::vector<double>& k, std::size_t span, double u, int p, double* n) {
  // Entries 1 to p are used, so p must stay below 8, and n must have room for p + 1 values.
  double left[8], right[8];
  n[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - k[span + 1 - static_cast<std::size_t>(j)];
    right[j] = k[span + static_cast<std::size_t>(j)] - u;
    double saved = 0;
    // Raises the degree by one in place; saved carries the part of each old value that belongs to
    // the next function. At degree 1, a quarter of the way through a span, the values are 0.75 and
    // 0.25.
    for (int r = 0; r < j; ++r) {
      const double denominator = right[r + 1] + left[j - r];
      const double t = denominator != 0 ? n[r] / denominator : 0;
      n[r] = saved + right[r + 1] * t;
      saved = left[j - r] * t;
    }
    n[j] = saved;
  }
}

// Solves a x = b (rows of a dense square matrix) for three right sides at once; false if singular.
bool solve(std::vector<std::vector<double>>& a, std::vector<Vector3>& b) {
  // Gaussian elimination that overwrites both arguments: on success b holds the solution, on
  // failure both are left partly reduced.
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    // Taking the largest entry of the column as pivot limits the growth of rounding errors.
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (std::abs(a[pivot][c]) < 1e-14) return false;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      if (f == 0) continue;
      for (std::size_t j = c; j < n; ++j) a[r][j] -= f * a[c][j];
      b[r] = b[r] - b[c] * f;
    }
  }
  // Back substitution from the last row up, as each row needs the unknowns after it.
  for (std::size_t c = n; c-- > 0;) {
    for (std::size_t j = c + 1; j < n; ++j) b[c] = b[c] - b[j] * a[c][j];
    b[c] = b[c] * (1 / a[c][c]);
  }
  return true;
}

} // namespace

std::vector<Vector3> fitPointCurve(std::span<const Vector3> fit, const Vector3* startTangent, const Vector3* endTangent) {
  constexpr std::size_t kMostPoints = 400; // the system is solved densely
  std::vector<Vector3> q(fit.begin(), fit.end());
  // Adjacent duplicates must go: they would give two points the same parameter, and the tangent
  // estimate divides by the differences.
  q.erase(std::unique(q.begin(), q.end()), q.end());
  if (q.size() < 3 || q.size() > kMostPoints) return q;
  const std::size_t n = q.size() - 1;
  // Chord-length parameters from 0 to 1.
  std::vector<double> u(n + 1, 0.0);
  for (std::size_t i = 1; i <= n; ++i) u[i] = u[i - 1] + norm(q[i] - q[i - 1]);
  const double length = u[n];
  if (!(length > 0) || !std::isfinite(length)) return q;
  for (double& v : u) v /= length;
  // Derivatives by the parameter as long as the whole chord: along the tangent given, else along
  // the parabola through the three points at that end.
  const auto estimate = [&](const Vector3& a, const Vector3& b, const Vector3& c, double ta, double tb, double tc) {
    // At the far end the points come in reverse, both differences are negative, and the same
    // formula still yields the derivative toward growing u. For parameters 0, 0.5 and 1 it is -3a
    // + 4b - c.
    const double h1 = tb - ta, h2 = tc - tb;
    return a * (-(1 / h1) - 1 / (h1 + h2)) + b * ((h1 + h2) / (h1 * h2)) + c * (-h1 / (h2 * (h1 + h2)));
  };
  // Only the direction of a given tangent counts. Null or zero length yields a zero vector, which
  // asks for the estimate below.
  const auto given = [&](const Vector3* t) { return t && norm(*t) > 0 ? unit(*t) * length : Vector3{}; };
  Vector3 d0 = given(startTangent), dn = given(endTangent);
  if (norm(d0) == 0) d0 = unit(estimate(q[0], q[1], q[2], u[0], u[1], u[2])) * length;
  if (norm(dn) == 0) dn = unit(estimate(q[n], q[n - 1], q[n - 2], u[n], u[n - 1], u[n - 2])) * length;
  // Knots 0 0 0 0 u1 ... u(n-1) 1 1 1 1 over n + 3 control points.
  std::vector<double> k(4, 0.0);
  for (std::size_t i = 1; i < n; ++i) k.push_back(u[i]);
  // Makes n + 7 knots, the n + 3 + 4 that splinePoints requires of a cubic; any other count would
  // make it substitute uniform knots.
  k.insert(k.end(), 4, 1.0);
  std::vector<Vector3> control(n + 3);
  control[0] = q[0];
  // A clamped cubic starts with the derivative 3 * (control[1] - control[0]) / k[4]; this solves
  // it for control[1], and the next line mirrors it at the end.
  control[1] = q[0] + d0 * (k[4] / 3);
  control[n + 1] = q[n] - dn * ((1 - k[n + 2]) / 3);
  control[n + 2] = q[n];
  // The inner points: C(u_i) = q_i for i = 1 .. n-1, unknowns control[2 .. n].
  const std::size_t unknowns = n - 1;
  std::vector<std::vector<double>> a(unknowns, std::vector<double>(unknowns, 0.0));
  std::vector<Vector3> b(unknowns);
  for (std::size_t i = 1; i < n; ++i) {
    std::size_t span = 3;
    while (span < n + 2 && k[span + 1] <= u[i]) ++span;
    double basis[4];
    basisFunctions(k, span, u[i], 3, basis);
    b[i - 1] = q[i];
    for (std::size_t j = 0; j < 4; ++j) {
      const std::size_t c = span - 3 + j;
      // The two control points at each end are already known, so their share moves to the right
      // side. With three fit points only control[2] remains, and the system is 1 by 1.
      if (c >= 2 && c <= n) a[i - 1][c - 2] += basis[j];
      else b[i - 1] = b[i - 1] - control[c] * basis[j];
    }
  }
  if (!solve(a, b)) return q;
  for (std::size_t i = 0; i < unknowns; ++i) control[i + 2] = b[i];
  // The samples are evenly spaced in the parameter, so inner fit points lie on the curve but need
  // not be among the points returned.
  return splinePoints(3, control, k, {});
}

} // namespace cadhost
