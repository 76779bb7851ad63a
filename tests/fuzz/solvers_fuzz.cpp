// Fuzzes the three fits on control pairs read from the input (two bytes a coordinate, from
// -2048 to 2048 in sixteenths): duplicate, collinear and mirrored sets among them. A fit is
// refused or finite; the affine fit, which has the most freedom, never leaves a larger sum of
// squares than Helmert's, which has the least.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "transform/solvers.h"

namespace {

double squares(const std::vector<PointRow>& image, const std::vector<PointRow>& target, const ImagePlacement& p, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const double x = p.origin.x + image[i].x * p.uVector.x + image[i].y * p.vVector.x;
    const double y = p.origin.y + image[i].x * p.uVector.y + image[i].y * p.vVector.y;
    sum += (x - target[i].x) * (x - target[i].x) + (y - target[i].y) * (y - target[i].y);
  }
  return sum;
}

bool finite(const ImagePlacement& p) {
  for (const PointRow* r : {&p.origin, &p.uVector, &p.vVector})
    if (!std::isfinite(r->x) || !std::isfinite(r->y)) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int n = static_cast<int>(std::min<std::size_t>(size / 8, 200));
  std::vector<PointRow> image(static_cast<std::size_t>(n) + 10), target(static_cast<std::size_t>(n) + 10);
  const auto value = [&](std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned>(data[at]) | static_cast<unsigned>(data[at + 1]) << 8) / 16.0;
  };
  for (int i = 1; i <= n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1) * 8;
    image[static_cast<std::size_t>(i)] = {value(at), value(at + 2), 0};
    target[static_cast<std::size_t>(i)] = {value(at + 4), value(at + 6), 0};
  }
  ImagePlacement helmert, affine, scaled;
  const bool h = solveHelmert(image.data(), target.data(), &helmert, n);
  const bool a = solveAffine(image.data(), target.data(), &affine, n);
  const bool s = solveScaledXY(image.data(), target.data(), &scaled, n);
  if ((h && !finite(helmert)) || (a && !finite(affine)) || (s && !finite(scaled))) std::abort();
  if (h && a) {
    const double sh = squares(image, target, helmert, n), sa = squares(image, target, affine, n);
    if (sa > sh * (1 + 1e-6) + 1e-6) std::abort();
  }
  return 0;
}
