// The fit of the chosen model with its residuals and statistics, and showing one control line.
#include <cmath>
#include <cstddef>
#include <iterator>

#include "host/entity_list.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"
#include "transform/image_points.h"
#include "transform/placement.h"
#include "transform/printed_zero.h"
#include "transform/solvers.h"
#include "transform/transform_state.h"

namespace {

constexpr auto kKindLine = latin1("\nTransformation Typ:%d");
constexpr auto kResidualLine = latin1("\n%10.3lf %10.3lf");
constexpr auto kSumLine = latin1("\nSumme der Restklaffungen: %18.3lf");
constexpr auto kSigmaLine = latin1("\nStandardabweichung      : %18.3lg");
constexpr auto kRefusedLine = latin1("\nTransformation nicht bestimmbar!");
constexpr auto kNotDeterminable =
    latin1("Transformation nicht bestimmbar!\nZu wenige oder ungünstig verteilte Passpunkte.");
constexpr auto kShowingLine = latin1("\nGewählte Linie wird angezeigt:");
constexpr auto kBackPrompt = latin1("\nZurück mit Return..");

constexpr int kRed = 1;

using Solver = bool (*)(const PointRow*, const PointRow*, ImagePlacement*, int);

// Indexed by TransformKind.
constexpr Solver kSolvers[] = {solveHelmert, solveScaledXY, solveAffine};

// A kind outside the table yields null, which computeFit treats like a refused fit.
Solver solverOf(TransformKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < std::size(kSolvers) ? kSolvers[index] : nullptr;
}

} // namespace

bool TransformState::computeFit() {
  if (pairCount == 0 || imagePoints == nullptr || targetPoints == nullptr || residuals == nullptr ||
      sourcePoints == nullptr)
    return false;
  mapToImage(source, sourcePoints, imagePoints, pairCount, false);
  result = source;
  acutPrintf(kKindLine, static_cast<int>(kind));

  const Solver solve = solverOf(kind);
  bool solved = solve != nullptr && solve(imagePoints, targetPoints, &result, pairCount);
  // A fit whose residuals overflow (targets too far out for doubles) describes nothing: it is
  // refused as one the solver could not determine.
  if (solved && !sumResidualsOf(result)) {
    solved = false;
    result = source;
  }
  // A refused fit keeps result = source, and what follows describes that placement.
  if (!solved) {
    sumResidualsOf(result);
    MessageBoxA(nullptr, kNotDeterminable, kProductName, MB_OK | MB_ICONHAND);
  }
  fitRefused = !solved;
  resultOrigin = solved ? ResultOrigin::fit : ResultOrigin::refusedFit;
  for (int k = 1; k <= pairCount; ++k)
    acutPrintf(kResidualLine, unsignedIfZero(residuals[k].x, 3), unsignedIfZero(residuals[k].y, 3));
  const int redundancy = 2 * pairCount - (4 + static_cast<int>(kind));
  // Without redundancy the fit is exact and there is no spread to estimate.
  sigma0 = redundancy > 0 ? std::sqrt(sumSquares / redundancy) : 0;
  // A refused fit has no sums and no spread: a zero there would read as a perfect fit.
  if (solved) {
    acutPrintf(kSumLine, unsignedIfZero(sumResiduals, 3));
    acutPrintf(kSigmaLine, sigma0);
  } else {
    acutPrintf(kRefusedLine);
  }
  return solved;
}

bool TransformState::sumResidualsOf(const ImagePlacement& placement) {
  sumResiduals = 0;
  sumSquares = 0;
  for (int k = 1; k <= pairCount; ++k) {
    const PointRow fitted = mapToDrawing(placement, imagePoints[k].x, imagePoints[k].y);
    const double dx = targetPoints[k].x - fitted.x;
    const double dy = targetPoints[k].y - fitted.y;
    residuals[k] = {dx, dy, 0};
    sumResiduals = sumResiduals + dx + dy;
    sumSquares = sumSquares + dx * dx + dy * dy;
  }
  return std::isfinite(sumResiduals) && std::isfinite(sumSquares);
}

// Also true before any fit, when result is still the image's own placement.
bool TransformState::canApply() const {
  return imageData != nullptr && resultOrigin != ResultOrigin::refusedFit;
}

// index counts from 0 while the tables count from 1, so index 0 shows the pair of row 1. An index
// past the end shows nothing.
void TransformState::showLine(int index) {
  if (lines == nullptr || index < 0) return;
  ControlLine* node = lines;
  for (int step = 0; step < index && node != nullptr; ++step) node = node->next;
  if (node == nullptr || node->lineData == nullptr) return;
  const EntityList* start = findGroup(10, node->lineData);
  const EntityList* end = findGroup(11, node->lineData);
  if (start == nullptr || end == nullptr) return;

  acutPrintf(kShowingLine);
  // The vector is drawn on the screen only and adds no entity. Waiting for the answer keeps it
  // visible until acedRedraw wipes it.
  acedGrDraw(start->resval.rpoint, end->resval.rpoint, kRed, 1);
  char answer[133] = {};
  acedGetString(0, kBackPrompt, answer);
  acedRedraw(nullptr, 0);
}
