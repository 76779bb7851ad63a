#include "transform/solvers.h"

#include <cmath>

#include "transform/placement.h"

namespace {

constexpr int kMaxOrder = 5;
constexpr double kSingularRatio = 1e-12;
// The two-scale model is fitted by damped steps, each searched along until the sum of squares
// falls (longer while it keeps falling, else halved). Gauss-Newton alone crawls where the
// residuals are large (strongly sheared pixel axes), so the direction is Newton's, with the
// model's second derivatives weighted by the residuals, wherever that leads downhill, else
// Gauss-Newton's. The iteration ends when a step no longer moves the parameters by more than
// this fraction of their size, when a step lowers the sum by no more than its rounding (the
// optimum), or after the cap.
constexpr double kNegligibleStep = 1e-12;
constexpr double kFlatSum = 1e-13;
constexpr int kHalvingCap = 40;
constexpr int kScaledXYIterationCap = 100;

// The centroids of the start points and of the targets. The sums are built on coordinates
// reduced to them: on raw coordinates far from pixel (0, 0) they would cancel each other out.
struct Frame {
  double x = 0, y = 0; // image
  double X = 0, Y = 0; // drawing
};

// The mean taken about the first pair, so that large coordinates add no rounding of their own.
// Four running sums per coordinate, so that each addition need not wait for the one before.
Frame centroidsOf(const PointRow* image, const PointRow* target, int n) {
  constexpr int kLanes = 4;
  const PointRow& i1 = image[1];
  const PointRow& t1 = target[1];
  double sx[kLanes] = {}, sy[kLanes] = {}, sX[kLanes] = {}, sY[kLanes] = {};
  int i = 1;
  for (; i + kLanes - 1 <= n; i += kLanes) {
    for (int lane = 0; lane < kLanes; ++lane) {
      sx[lane] += image[i + lane].x - i1.x;
      sy[lane] += image[i + lane].y - i1.y;
      sX[lane] += target[i + lane].x - t1.x;
      sY[lane] += target[i + lane].y - t1.y;
    }
  }
  for (; i <= n; ++i) {
    sx[0] += image[i].x - i1.x;
    sy[0] += image[i].y - i1.y;
    sX[0] += target[i].x - t1.x;
    sY[0] += target[i].y - t1.y;
  }
  const auto mean = [n](const double* sums) { return ((sums[0] + sums[1]) + (sums[2] + sums[3])) / n; };
  return {i1.x + mean(sx), i1.y + mean(sy), t1.x + mean(sX), t1.y + mean(sY)};
}

// A placement fitted in the reduced frame, moved back: the reduced origin belongs to the
// image centroid and the drawing centroid.
void leaveFrame(ImagePlacement& fit, const Frame& f) {
  fit.origin.x = f.X + fit.origin.x - (fit.uVector.x * f.x + fit.vVector.x * f.y);
  fit.origin.y = f.Y + fit.origin.y - (fit.uVector.y * f.x + fit.vVector.y * f.y);
}

// Copies the lower triangle from the upper one.
void mirrorUpper(double* matrix, int m) {
  for (int i = 0; i < m; ++i)
    for (int j = i + 1; j < m; ++j) matrix[j * m + i] = matrix[i * m + j];
}

void multiply(const double* inverse, const double* rhs, double* solution, int m) {
  for (int i = 0; i < m; ++i) {
    double sum = 0;
    for (int j = 0; j < m; ++j) sum += inverse[i * m + j] * rhs[j];
    solution[i] = sum;
  }
}

// The affine fit in the reduced frame.
bool affineReduced(const PointRow* image, const PointRow* target, const Frame& f, ImagePlacement& fit,
                   int n) {
  double N[9] = {};
  double rX[3] = {};
  double rY[3] = {};
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x - f.x, y = image[i].y - f.y;
    const double X = target[i].x - f.X, Y = target[i].y - f.Y;
    N[0 * 3 + 1] += x;
    N[0 * 3 + 2] += y;
    N[1 * 3 + 1] += x * x;
    N[1 * 3 + 2] += x * y;
    N[2 * 3 + 2] += y * y;
    rX[0] += X;
    rX[1] += x * X;
    rX[2] += y * X;
    rY[0] += Y;
    rY[1] += x * Y;
    rY[2] += y * Y;
  }
  N[0] = static_cast<double>(n);
  mirrorUpper(N, 3);
  if (!invertInPlace(N, 3)) return false;
  double a[3], b[3];
  multiply(N, rX, a, 3);
  multiply(N, rY, b, 3);
  fit.origin.x = a[0];
  fit.origin.y = b[0];
  fit.uVector.x = a[1];
  fit.uVector.y = b[1];
  fit.vVector.x = a[2];
  fit.vVector.y = b[2];
  return true;
}

bool affineInto(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  const Frame f = centroidsOf(image, target, n);
  if (!affineReduced(image, target, f, fit, n)) return false;
  leaveFrame(fit, f);
  return true;
}

// The five parameters of the two-scale model: U = mx (cos phi, sin phi), V = my (-sin phi, cos phi).
struct ScaledXY {
  double X0 = 0, Y0 = 0, mx = 1, my = 1, phi = 0;
};

// The V scale carries the sign of det(U, V), so that a mirrored image is a case of the model.
ScaledXY scaledXYOf(const ImagePlacement& fit) {
  const PointRow& U = fit.uVector;
  const PointRow& V = fit.vVector;
  return {fit.origin.x, fit.origin.y, std::sqrt(U.x * U.x + U.y * U.y),
          std::copysign(std::sqrt(V.x * V.x + V.y * V.y), placementDeterminant(fit)),
          std::atan2(U.y, U.x)};
}

void setPlacement(ImagePlacement& fit, const ScaledXY& p) {
  fit.origin.x = p.X0;
  fit.origin.y = p.Y0;
  fit.uVector.x = p.mx * std::cos(p.phi);
  fit.uVector.y = p.mx * std::sin(p.phi);
  fit.vVector.x = -p.my * std::sin(p.phi);
  fit.vVector.y = p.my * std::cos(p.phi);
}

// The sum of squares of the two-scale model with parameters p, in the reduced frame.
double scaledXYSumSquares(const PointRow* image, const PointRow* target, const Frame& f, const ScaledXY& p,
                          int n) {
  const double c = std::cos(p.phi);
  const double s = std::sin(p.phi);
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x - f.x, y = image[i].y - f.y;
    const double dX = (target[i].x - f.X) - (p.X0 + p.mx * c * x - p.my * s * y);
    const double dY = (target[i].y - f.Y) - (p.Y0 + p.mx * s * x + p.my * c * y);
    sum += dX * dX + dY * dY;
  }
  return sum;
}

// A correction of the two-scale model and whether it can be taken.
struct Step {
  bool inverted = false; // the matrix could be inverted and the correction is finite
  bool solved = false;
  double d[5] = {};
  bool negligible = false;
};

// The correction N^-1 r; solved only when finite and downhill (r is the descent direction).
Step solveStep(double* N, const double* r, double shiftScale, const ScaledXY& p) {
  Step step;
  mirrorUpper(N, 5);
  if (!invertInPlace(N, 5)) return step;
  multiply(N, r, step.d, 5);
  const double* d = step.d;
  double downhill = 0;
  for (int k = 0; k < 5; ++k) downhill += d[k] * r[k];
  step.negligible = std::fabs(d[0]) <= kNegligibleStep * shiftScale &&
                    std::fabs(d[1]) <= kNegligibleStep * shiftScale &&
                    std::fabs(d[2]) <= kNegligibleStep * std::fabs(p.mx) &&
                    std::fabs(d[3]) <= kNegligibleStep * std::fabs(p.my) &&
                    std::fabs(d[4]) <= kNegligibleStep;
  step.inverted = std::isfinite(downhill);
  step.solved = step.inverted && (downhill > 0 || step.negligible);
  return step;
}

// The Newton and the Gauss-Newton correction of the two-scale model at p, in the reduced frame.
struct Steps {
  Step newton, gaussNewton;
};

Steps scaledXYSteps(const PointRow* image, const PointRow* target, const Frame& f, const ScaledXY& p, int n) {
  const double mx = p.mx, my = p.my;
  const double c = std::cos(p.phi);
  const double s = std::sin(p.phi);

  double N[25] = {};
  double r[5] = {};
  // The residual-weighted second derivatives, for mx-phi, my-phi and phi-phi.
  double curvature[3] = {};
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x - f.x, y = image[i].y - f.y;
    const double dX = (target[i].x - f.X) - (p.X0 + mx * c * x - my * s * y);
    const double dY = (target[i].y - f.Y) - (p.Y0 + mx * s * x + my * c * y);
    const double g = -mx * s * x - my * c * y;
    const double h = mx * c * x - my * s * y;
    N[0 * 5 + 0] += 1;
    N[0 * 5 + 1] = 0;
    N[0 * 5 + 2] += c * x;
    N[0 * 5 + 3] += -s * y;
    N[0 * 5 + 4] += g;
    N[1 * 5 + 1] += 1;
    N[1 * 5 + 2] += s * x;
    N[1 * 5 + 3] += c * y;
    N[1 * 5 + 4] += h;
    N[2 * 5 + 2] += x * x;
    N[2 * 5 + 3] = 0;
    N[2 * 5 + 4] += -my * x * y;
    N[3 * 5 + 3] += y * y;
    N[3 * 5 + 4] += mx * x * y;
    N[4 * 5 + 4] += (mx * mx) * (x * x) + (my * my) * (y * y);
    r[0] += dX;
    r[1] += dY;
    r[2] += c * x * dX + s * x * dY;
    r[3] += -s * y * dX + c * y * dY;
    r[4] += g * dX + h * dY;
    curvature[0] += -s * x * dX + c * x * dY;
    curvature[1] += -c * y * dX - s * y * dY;
    curvature[2] += -h * dX + g * dY;
  }
  // A shift counts as negligible against the spread of the pairs in drawing units.
  const double spread = std::sqrt((N[2 * 5 + 2] + N[3 * 5 + 3]) / n);
  const double shiftScale = std::fmax(std::fabs(mx), std::fabs(my)) * spread;
  double hessian[25];
  for (int k = 0; k < 25; ++k) hessian[k] = N[k];
  hessian[2 * 5 + 4] -= curvature[0];
  hessian[3 * 5 + 4] -= curvature[1];
  hessian[4 * 5 + 4] -= curvature[2];
  return {solveStep(hessian, r, shiftScale, p), solveStep(N, r, shiftScale, p)};
}

ScaledXY advanced(const ScaledXY& p, const double* d, double t) {
  return {p.X0 + t * d[0], p.Y0 + t * d[1], p.mx + t * d[2], p.my + t * d[3], p.phi + t * d[4]};
}

// The sums over the pairs, in the reduced frame, that the best shift and scales for a given
// rotation are made of.
struct Moments {
  double n = 0;
  double x = 0, y = 0, X = 0, Y = 0;   // sums of the coordinates
  double xx = 0, yy = 0;               // centred second moments of the image points
  double xX = 0, xY = 0, yX = 0, yY = 0; // centred cross moments
};

Moments momentsOf(const PointRow* image, const PointRow* target, const Frame& f, int n) {
  Moments m;
  double xx = 0, yy = 0, xX = 0, xY = 0, yX = 0, yY = 0;
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x - f.x, y = image[i].y - f.y;
    const double X = target[i].x - f.X, Y = target[i].y - f.Y;
    m.x += x;
    m.y += y;
    m.X += X;
    m.Y += Y;
    xx += x * x;
    yy += y * y;
    xX += x * X;
    xY += x * Y;
    yX += y * X;
    yY += y * Y;
  }
  m.n = n;
  m.xx = xx - m.x * m.x / n;
  m.yy = yy - m.y * m.y / n;
  m.xX = xX - m.x * m.X / n;
  m.xY = xY - m.x * m.Y / n;
  m.yX = yX - m.y * m.X / n;
  m.yY = yY - m.y * m.Y / n;
  return m;
}

// For the rotation of p, the shift and the two scales are linear least squares; about the
// centroids the scales do not depend on each other.
ScaledXY withBestScales(const Moments& m, const ScaledXY& p) {
  const double c = std::cos(p.phi);
  const double s = std::sin(p.phi);
  ScaledXY best = p;
  best.mx = (c * m.xX + s * m.xY) / m.xx;
  best.my = (-s * m.yX + c * m.yY) / m.yy;
  best.X0 = (m.X - best.mx * c * m.x + best.my * s * m.y) / m.n;
  best.Y0 = (m.Y - best.mx * s * m.x - best.my * c * m.y) / m.n;
  return best;
}

// Moves p along the correction d to a lower sum of squares: the full step, else halves of it,
// and where asked (a Gauss-Newton step, which falls short far from the optimum) longer ones
// while they keep falling. At each the shift and the scales are the best for its rotation, so
// that a long way round a curved valley is not cut short. False when no step lowers the sum.
bool searchAlong(const PointRow* image, const PointRow* target, const Frame& f, const Moments& m,
                 const double* d, bool longer, int n, ScaledXY& p, double& sumSquares) {
  const auto at = [&](double t) { return withBestScales(m, advanced(p, d, t)); };
  const auto sumAt = [&](double t) { return scaledXYSumSquares(image, target, f, at(t), n); };
  double t = 1;
  double best = sumAt(t);
  if (best < sumSquares) {
    for (int doubling = 0; longer && doubling < kHalvingCap; ++doubling) {
      const double further = sumAt(2 * t);
      if (!(further < best)) break;
      best = further;
      t *= 2;
    }
  } else {
    for (int halving = 0; halving < kHalvingCap && !(best < sumSquares); ++halving) {
      t *= 0.5;
      best = sumAt(t);
    }
    if (!(best < sumSquares)) return false;
  }
  p = at(t);
  sumSquares = best;
  return true;
}

// Seeded by the affine fit; damped steps, so that the sum of squares falls at every step, to
// convergence. Far from the optimum (strong shear) a full step can overshoot it.
bool scaledXYInto(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  const Frame f = centroidsOf(image, target, n);
  if (!affineReduced(image, target, f, fit, n) || !isFinitePlacement(fit)) return false;
  const Moments m = momentsOf(image, target, f, n);
  // The affine seed's rotation, with the shift and scales at their best for it.
  ScaledXY p = withBestScales(m, scaledXYOf(fit));
  double sumSquares = scaledXYSumSquares(image, target, f, p, n);
  if (!std::isfinite(sumSquares)) return false;
  for (int iteration = 0; iteration < kScaledXYIterationCap; ++iteration) {
    const Steps steps = scaledXYSteps(image, target, f, p, n);
    // Singular normal equations: the pairs do not determine the model.
    if (!steps.gaussNewton.inverted) return false;
    const Step& step = steps.newton.solved ? steps.newton : steps.gaussNewton;
    if (!step.solved || step.negligible) break;
    const double before = sumSquares;
    bool lowered = searchAlong(image, target, f, m, step.d, &step == &steps.gaussNewton, n, p, sumSquares);
    if (!lowered && &step == &steps.newton && steps.gaussNewton.solved)
      lowered = searchAlong(image, target, f, m, steps.gaussNewton.d, true, n, p, sumSquares);
    // Near the optimum the sum moves only by its rounding, over many pairs in either direction.
    if (!lowered || before - sumSquares <= kFlatSum * before) break;
  }
  setPlacement(fit, p);
  leaveFrame(fit, f);
  return true;
}

bool helmertInto(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  const Frame f = centroidsOf(image, target, n);
  double N[16] = {};
  double r[4] = {};
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x - f.x, y = image[i].y - f.y;
    const double X = target[i].x - f.X, Y = target[i].y - f.Y;
    N[0 * 4 + 0] += 1;
    N[0 * 4 + 1] = 0;
    N[0 * 4 + 2] += x;
    N[0 * 4 + 3] += -y;
    N[1 * 4 + 1] += 1;
    N[1 * 4 + 2] += y;
    N[1 * 4 + 3] += x;
    N[2 * 4 + 2] += x * x + y * y;
    N[2 * 4 + 3] = 0;
    N[3 * 4 + 3] += x * x + y * y;
    r[0] += X;
    r[1] += Y;
    r[2] += x * X + y * Y;
    r[3] += x * Y - y * X;
  }
  mirrorUpper(N, 4);
  if (!invertInPlace(N, 4)) return false;
  double p[4];
  multiply(N, r, p, 4);
  fit.origin.x = p[0];
  fit.origin.y = p[1];
  fit.uVector.x = p[2];
  fit.uVector.y = p[3];
  fit.vVector.x = -p[3];
  fit.vVector.y = p[2];
  leaveFrame(fit, f);
  return true;
}

using FitInto = bool (*)(const PointRow*, const PointRow*, ImagePlacement&, int);

// The fit is made on a copy, so that a refusal at any step leaves the caller's placement as it
// was; the copy keeps the caller's z members, which no solver touches.
bool solveWith(FitInto fitInto, const PointRow* image, const PointRow* target,
               ImagePlacement* placement, int n) {
  if (image == nullptr || target == nullptr || placement == nullptr || n < 1) return false;
  ImagePlacement fit = *placement;
  if (!fitInto(image, target, fit, n) || !isFinitePlacement(fit)) return false;
  *placement = fit;
  return true;
}

} // namespace

bool invertInPlace(double* N, int m) {
  if (N == nullptr || m <= 0 || m > kMaxOrder) return false;
  double diagonal[kMaxOrder];
  for (int i = 0; i < m; ++i) diagonal[i] = N[i * m + i];
  for (int k = 0; k < m; ++k) {
    const double p = N[k * m + k];
    // Without pivoting a vanishing pivot means the system has no unique solution.
    if (!std::isfinite(p) || std::fabs(p) <= kSingularRatio * std::fabs(diagonal[k])) return false;
    N[k * m + k] = 1 / p;
    const double inversePivot = N[k * m + k];
    for (int j = 0; j < m; ++j)
      if (j != k) N[k * m + j] = -inversePivot * N[k * m + j];
    for (int i = 0; i < m; ++i) {
      if (i == k) continue;
      for (int j = 0; j < m; ++j)
        if (j != k) N[i * m + j] = N[i * m + j] + N[k * m + j] * N[i * m + k];
    }
    for (int i = 0; i < m; ++i)
      if (i != k) N[i * m + k] = inversePivot * N[i * m + k];
  }
  return true;
}

bool solveHelmert(const PointRow* image, const PointRow* target, ImagePlacement* placement,
                  int n) {
  return solveWith(helmertInto, image, target, placement, n);
}

bool solveAffine(const PointRow* image, const PointRow* target, ImagePlacement* placement,
                 int n) {
  return solveWith(affineInto, image, target, placement, n);
}

bool solveScaledXY(const PointRow* image, const PointRow* target, ImagePlacement* placement,
                   int n) {
  return solveWith(scaledXYInto, image, target, placement, n);
}
