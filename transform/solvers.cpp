#include "transform/solvers.h"

#include <cmath>

#include "transform/placement.h"

namespace {

constexpr int kMaxOrder = 5;
constexpr double kSingularRatio = 1e-12;
constexpr int kScaledXYIterations = 5;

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

bool affineInto(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  double N[9] = {};
  double rX[3] = {};
  double rY[3] = {};
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x, y = image[i].y;
    const double X = target[i].x, Y = target[i].y;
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

// One Gauss-Newton step of the two-scale model on fit.
bool scaledXYStep(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  const PointRow U = fit.uVector, V = fit.vVector;
  double mx = std::sqrt(U.x * U.x + U.y * U.y);
  double my = std::sqrt(V.x * V.x + V.y * V.y);
  const double c = U.x / mx;
  const double s = U.y / mx;
  const double phi = std::atan2(U.y, U.x);
  const double X0 = fit.origin.x, Y0 = fit.origin.y;

  double N[25] = {};
  double r[5] = {};
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x, y = image[i].y;
    const double dX = target[i].x - (X0 + mx * c * x - my * s * y);
    const double dY = target[i].y - (Y0 + mx * s * x + my * c * y);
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
  }
  mirrorUpper(N, 5);
  if (!invertInPlace(N, 5)) return false;
  double d[5];
  multiply(N, r, d, 5);

  mx = mx + d[2];
  my = my + d[3];
  const double psi = phi + d[4];
  fit.origin.x = X0 + d[0];
  fit.origin.y = Y0 + d[1];
  fit.uVector.x = mx * std::cos(psi);
  fit.uVector.y = mx * std::sin(psi);
  fit.vVector.x = -my * std::sin(psi);
  fit.vVector.y = my * std::cos(psi);
  return true;
}

bool helmertInto(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  double N[16] = {};
  double r[4] = {};
  for (int i = 1; i <= n; ++i) {
    const double x = image[i].x, y = image[i].y;
    const double X = target[i].x, Y = target[i].y;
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
  return true;
}

bool scaledXYInto(const PointRow* image, const PointRow* target, ImagePlacement& fit, int n) {
  if (!affineInto(image, target, fit, n)) return false;
  for (int iteration = 0; iteration < kScaledXYIterations; ++iteration)
    if (!isFinitePlacement(fit) || !scaledXYStep(image, target, fit, n)) return false;
  return true;
}

using FitInto = bool (*)(const PointRow*, const PointRow*, ImagePlacement&, int);

// The fit is made on a copy, so that a refusal at any step leaves the caller's placement as it
// was; the copy keeps the caller's z members, which no solver touches.
bool solveWith(FitInto fitInto, const PointRow* image, const PointRow* target,
               ImagePlacement* placement, int n) {
  if (image == nullptr || target == nullptr || placement == nullptr) return false;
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
