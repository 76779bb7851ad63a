/*
 * Tests the three least-squares solvers and the matrix inversion on plain tables, without a
 * drawing. Exact models must come back as they went in, undeterminable input must be refused with
 * the placement untouched, and noisy or badly placed pairs must still reach the least-squares
 * optimum. For that last point the expected values are either precomputed placements or, for
 * random sheared sets, a brute-force search over the rotation and a plain Gauss-Newton run written
 * here, independent of the solver under test except for the affine seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "transform/solvers.h"

namespace {

using Solver = bool (*)(const PointRow*, const PointRow*, ImagePlacement*, int);

// Tables with row 0 as scratch, the way the state holds them.
struct Pairs {
  // Both tables start with the scratch row, so the first push_back lands at index 1 and five pairs
  // make six rows. count() looks at image alone; the two vectors must grow together.
  std::vector<PointRow> image{PointRow{}};
  std::vector<PointRow> target{PointRow{}};
  int count() const { return static_cast<int>(image.size()) - 1; }
};

// Maps five fixed points through the model without noise. They lie near the corners and the middle
// of a 400 x 300 area, far from collinear, so each of the three models is determined.
Pairs exactPairs(const std::function<PointRow(double, double)>& model) {
  Pairs pairs;
  for (auto [x, y] : {std::pair{10.0, 20.0}, {400.0, 35.0}, {380.0, 300.0}, {25.0, 280.0}, {200.0, 150.0}}) {
    pairs.image.push_back({x, y, 0});
    pairs.target.push_back(model(x, y));
  }
  return pairs;
}

// Compares x and y only; the z members are checked apart, where they matter. A tolerance of 0
// demands equal values.
void expectPlacement(const ImagePlacement& actual, const ImagePlacement& expected, double tolerance) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
  EXPECT_NEAR(actual.uVector.x, expected.uVector.x, tolerance);
  EXPECT_NEAR(actual.uVector.y, expected.uVector.y, tolerance);
  EXPECT_NEAR(actual.vVector.x, expected.vVector.x, tolerance);
  EXPECT_NEAR(actual.vVector.y, expected.vVector.y, tolerance);
}

// A placement whose z members the solvers must leave alone.
ImagePlacement marked() {
  ImagePlacement p;
  p.origin = {5, 6, 7};
  p.uVector = {1, 0, 8};
  p.vVector = {0, 1, 9};
  return p;
}

TEST(Solvers, RecoverExactModels) {
  struct Case {
    const char* name;
    Solver solve;
    std::function<PointRow(double, double)> model;
    ImagePlacement expected;
  };
  const double mx = 1.3, my = 0.7, phi = 0.4;
  const Case cases[] = {
      {"helmert", solveHelmert,
       [](double x, double y) { return PointRow{1000 + 0.8 * x - 0.3 * y, 2000 + 0.3 * x + 0.8 * y, 0}; },
       {{1000, 2000, 7}, {0.8, 0.3, 8}, {-0.3, 0.8, 9}}},
      {"affine", solveAffine,
       [](double x, double y) { return PointRow{500 + 1.1 * x - 0.15 * y, -300 + 0.2 * x + 0.9 * y, 0}; },
       {{500, -300, 7}, {1.1, 0.2, 8}, {-0.15, 0.9, 9}}},
      {"scaled xy", solveScaledXY,
       [=](double x, double y) {
         // U is mx * (cos, sin) and V is my * (-sin, cos), perpendicular by construction. With phi
         // = 0.4 this gives U.x = 1.3 * 0.921061 = 1.197379 and V.x = -0.7 * 0.389418 = -0.272593,
         // the expected values below.
         return PointRow{123 + mx * std::cos(phi) * x - my * std::sin(phi) * y,
                         456 + mx * std::sin(phi) * x + my * std::cos(phi) * y, 0};
       },
       {{123, 456, 7}, {1.197379292, 0.506243845, 8}, {-0.27259284, 0.644742696, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pairs pairs = exactPairs(c.model);
    ImagePlacement placement = marked();
    ASSERT_TRUE(c.solve(pairs.image.data(), pairs.target.data(), &placement, pairs.count()));
    expectPlacement(placement, c.expected, 1e-9);
    EXPECT_EQ(placement.origin.z, 7);
    EXPECT_EQ(placement.uVector.z, 8);
    EXPECT_EQ(placement.vVector.z, 9);
  }
}

TEST(Solvers, RefuseWhatCannotBeDetermined) {
  // The targets are a plain shift by (1, 2), which all three models can represent. A refusal can
  // therefore come only from the number or the position of the starts.
  const auto helmert = [](double x, double y) { return PointRow{1 + x, 2 + y, 0}; };
  const auto pairsAt = [&](std::vector<PointRow> starts) {
    Pairs pairs;
    for (const PointRow& s : starts) {
      pairs.image.push_back(s);
      pairs.target.push_back(helmert(s.x, s.y));
    }
    return pairs;
  };
  struct Case {
    const char* name;
    Solver solve;
    Pairs pairs;
  };
  // Two ways to fail. Too few equations: two pairs give four, against six parameters for affine
  // and five for scaled xy, and one pair gives two against four for Helmert. Or enough pairs in
  // useless positions: coinciding starts fix no scale or rotation, and starts on the line y = 2x
  // say nothing about the direction across it.
  const Case cases[] = {
      {"affine with two pairs", solveAffine, pairsAt({{0, 0, 0}, {10, 5, 0}})},
      {"scaled xy with two pairs", solveScaledXY, pairsAt({{0, 0, 0}, {10, 5, 0}})},
      {"helmert with one pair", solveHelmert, pairsAt({{3, 4, 0}})},
      {"helmert with coinciding starts", solveHelmert, pairsAt({{3, 4, 0}, {3, 4, 0}, {3, 4, 0}})},
      {"helmert with starts at the image origin", solveHelmert, pairsAt({{0, 0, 0}, {0, 0, 0}})},
      {"affine with collinear starts", solveAffine, pairsAt({{0, 0, 0}, {1, 2, 0}, {2, 4, 0}, {5, 10, 0}})},
      {"scaled xy with collinear starts", solveScaledXY, pairsAt({{0, 0, 0}, {1, 2, 0}, {2, 4, 0}, {5, 10, 0}})},
      {"helmert without pairs", solveHelmert, Pairs{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePlacement placement = marked();
    EXPECT_FALSE(c.solve(c.pairs.image.data(), c.pairs.target.data(), &placement, c.pairs.count()));
    // Zero tolerance: a refusing solver may not leave partial results in the placement.
    expectPlacement(placement, marked(), 0);
  }
}

TEST(Solvers, RefuseAbsentTables) {
  // The pairs are solvable, so each refusal below is due to the one null argument.
  const Pairs pairs = exactPairs([](double x, double y) { return PointRow{x, y, 0}; });
  for (Solver solve : {solveHelmert, solveAffine, solveScaledXY}) {
    ImagePlacement placement = marked();
    EXPECT_FALSE(solve(nullptr, pairs.target.data(), &placement, pairs.count()));
    EXPECT_FALSE(solve(pairs.image.data(), nullptr, &placement, pairs.count()));
    EXPECT_FALSE(solve(pairs.image.data(), pairs.target.data(), nullptr, pairs.count()));
    expectPlacement(placement, marked(), 0);
  }
}

TEST(Solvers, TwoPairsFitHelmertExactly) {
  Pairs pairs;
  // Four equations for four parameters, so the fit has to pass through both targets. The start
  // (100, 0) moves by (0, 200), hence U = (0, 2), and V is U turned by 90 degrees, (-2, 0).
  pairs.image = {{}, {0, 0, 0}, {100, 0, 0}};
  pairs.target = {{}, {50, 60, 0}, {50, 260, 0}}; // scale 2, rotated by 90 degrees
  ImagePlacement placement;
  ASSERT_TRUE(solveHelmert(pairs.image.data(), pairs.target.data(), &placement, 2));
  expectPlacement(placement, {{50, 60, 0}, {0, 2, 0}, {-2, 0, 0}}, 1e-12);
}

TEST(Solvers, ScaledXYOnNoisyDataStaysPerpendicularAndLeavesTheAffineSeed) {
  // Before the noise U = (1.2, 0.15) and V = (-0.1, 0.8) are perpendicular, since 1.2 * -0.1 +
  // 0.15 * 0.8 = 0. Only the noise tilts the affine axes, which is what the scaled model has to
  // undo.
  Pairs pairs = exactPairs([](double x, double y) { return PointRow{10 + 1.2 * x - 0.1 * y, 20 + 0.15 * x + 0.8 * y, 0}; });
  const double noise[][2] = {{0.3, -0.2}, {-0.4, 0.1}, {0.2, 0.5}, {-0.1, -0.3}, {0.05, 0.2}};
  for (int i = 1; i <= pairs.count(); ++i) {
    pairs.target[i].x += noise[i - 1][0];
    pairs.target[i].y += noise[i - 1][1];
  }
  ImagePlacement affine, scaled;
  ASSERT_TRUE(solveAffine(pairs.image.data(), pairs.target.data(), &affine, pairs.count()));
  ASSERT_TRUE(solveScaledXY(pairs.image.data(), pairs.target.data(), &scaled, pairs.count()));
  const double dot = scaled.uVector.x * scaled.vVector.x + scaled.uVector.y * scaled.vVector.y;
  EXPECT_NEAR(dot, 0, 1e-12);
  // Shows that the solver moved away from its affine start instead of handing it back.
  EXPECT_GT(std::fabs(scaled.vVector.x - affine.vVector.x), 1e-3);
}

// Fixtures where a fit far from the textbook case must still reach the least-squares optimum.
// The expected placements come from independent references: exact rational least squares for
// the linear models, Gauss-Newton in 40 digits for the XY-scaled model (as the reference check
// of the solvers computes them). They are compared at the corners of the image.
TEST(Solvers, ReachTheOptimumOnHardCases) {
  struct Case {
    const char* name;
    Solver solve;
    std::vector<std::array<double, 4>> pairs; // x y X Y
    ImagePlacement expected;
    // Sheet size in pixels, which gives the corners, and the error allowed there in drawing units.
    double width, height, tolerance;
  };
  // A sheet of 10000 x 8000 pixels, 0.3 units of noise.
  const std::vector<std::array<double, 4>> mirrored = {
      {120, 340, 512381.093, 5623369.998},   {9650, 410, 514758.977, 5623517.68},
      {9800, 7700, 514928.548, 5621629.483}, {300, 7900, 512563.115, 5621412.637},
      {5100, 3900, 513687.479, 5622533.224}, {2500, 6100, 513079.258, 5621917.568}};
  // The same image points; V turned 30 degrees away from perpendicular.
  const std::vector<std::array<double, 4>> sheared = {
      {120, 340, 512325.494, 5623531.47},    {9650, 410, 514691.931, 5623712.396},
      {9800, 7700, 513669.392, 5625286.34},  {300, 7900, 511271.253, 5625164.477},
      {5100, 3900, 513049.725, 5624385.398}, {2500, 6100, 512081.745, 5624814.558}};
  // Six pairs in a 20-pixel patch of a 40000 x 32000 sheet, with UTM targets.
  const std::vector<std::array<double, 4>> clustered = {
      {34991, 27992, 446996.392, 5414598.03},  {35009, 27993, 447005.365, 5414598.893},
      {35008, 28009, 447004.547, 5414606.836}, {34992, 28008, 446996.552, 5414606.032},
      {35000, 28001, 447000.674, 5414602.705}, {35004, 27996, 447002.777, 5414600.292}};
  // The mirrored case needs a negative V scale, and the sheared one has data the model cannot
  // follow. The clustered cases extrapolate from a 20-pixel patch to corners tens of thousands of
  // pixels away, which magnifies rounding; they get 1e-4 instead of 1e-6.
  const Case cases[] = {
      {"mirrored, xy-scaled", solveScaledXY, mirrored,
       {{512345.20066119864, 5623456.03596141, 0}, {0.24937155549182424, 0.01740722926282253, 0},
        {0.01810358267354295, -0.25934733800043186, 0}},
       10000, 8000, 1e-6},
      {"sheared by 30 degrees, xy-scaled", solveScaledXY, sheared,
       {{512051.37526932743, 5623119.065910745, 0}, {0.238755152722461, 0.06690665685742199, 0},
        {-0.06745030972488089, 0.24069516780458894, 0}},
       10000, 8000, 1e-6},
      {"clustered far from the origin, helmert", solveHelmert, clustered,
       {{430091.96385466954, 5399925.893014508, 0}, {0.4991253963572291, 0.020022773139249092, 0},
        {-0.020022773139249092, 0.4991253963572291, 0}},
       40000, 32000, 1e-4},
      {"clustered far from the origin, affine", solveAffine, clustered,
       {{430069.44188239466, 5399958.749269244, 0}, {0.4999585709142416, 0.0198175356999648, 0},
        {-0.02025990643183791, 0.4982085049160865, 0}},
       40000, 32000, 1e-4},
      {"clustered far from the origin, xy-scaled", solveScaledXY, clustered,
       {{430062.3027088466, 5399949.991276469, 0}, {0.49994734978189126, 0.020060304619937123, 0},
        {-0.01999090766418657, 0.4982178234976324, 0}},
       40000, 32000, 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pairs pairs;
    for (const auto& [x, y, X, Y] : c.pairs) {
      pairs.image.push_back({x, y, 0});
      pairs.target.push_back({X, Y, 0});
    }
    ImagePlacement placement;
    ASSERT_TRUE(c.solve(pairs.image.data(), pairs.target.data(), &placement, pairs.count()));
    for (const auto& corner : {std::pair{0.0, 0.0}, {c.width, 0.0}, {0.0, c.height}, {c.width, c.height}}) {
      const auto [cx, cy] = corner;
      // Maps the corner through a placement and returns one coordinate. An error of 1e-9 in U,
      // invisible in the parameter itself, becomes 4e-5 at x = 40000, which is why corners are
      // compared. The captures with initialisers copy cx and cy because C++17 does not allow
      // capturing structured bindings directly.
      const auto at = [cx = cx, cy = cy](const ImagePlacement& p, bool y) {
        return y ? p.origin.y + cx * p.uVector.y + cy * p.vVector.y : p.origin.x + cx * p.uVector.x + cy * p.vVector.x;
      };
      EXPECT_NEAR(at(placement, false), at(c.expected, false), c.tolerance) << "corner " << cx << ", " << cy;
      EXPECT_NEAR(at(placement, true), at(c.expected, true), c.tolerance) << "corner " << cx << ", " << cy;
    }
  }
}

// Random sheared sets for the XY-scaled model, from a fixed seed, and two references of the test's
// own: the least-squares optimum found by brute force over the rotation (for a fixed rotation
// the other four parameters follow linearly), and five plain Gauss-Newton steps from the affine
// seed. Sheared pixel axes are what the model cannot follow, so the optimum lies far from the
// seed and a full step can overshoot it.
class ShearedSets {
public:
  explicit ShearedSets(std::uint32_t seed) : random_(seed) {}

  // n pairs on a sheet of 1000 x 800 pixels; V sheared towards U by shear times its length;
  // targets off by up to noise in each coordinate.
  Pairs next(int n, double shear, bool mirrored, double noise) {
    // Each draw advances the one generator, so adding, dropping or reordering draws changes all
    // sets that follow. Braced initialisers evaluate from left to right, which keeps the order
    // fixed in the lists below as well.
    const double phi = uniform(-M_PI, M_PI);
    const double mx = uniform(0.2, 2), my = (mirrored ? -1 : 1) * mx * uniform(0.7, 1.4);
    const double c = std::cos(phi), s = std::sin(phi);
    const PointRow U{mx * c, mx * s, 0};
    // The perpendicular part of V has length |my|; the shear adds shear * |my| along U. With phi =
    // 0, mx = my = 1 and shear 0.4, U is (1, 0) and V is (0.4, 1), about 22 degrees off
    // perpendicular.
    const PointRow V{-my * s + shear * std::fabs(my) * c, my * c + shear * std::fabs(my) * s, 0};
    const PointRow O{uniform(-5000, 5000), uniform(-5000, 5000), 0};
    Pairs pairs;
    for (int i = 0; i < n; ++i) {
      const double x = uniform(0, 1000), y = uniform(0, 800);
      pairs.image.push_back({x, y, 0});
      pairs.target.push_back({O.x + x * U.x + y * V.x + noise * uniform(-1, 1),
                              O.y + x * U.y + y * V.y + noise * uniform(-1, 1), 0});
    }
    return pairs;
  }
  // The generator yields 32-bit integers and 4294967296 is 2^32, so the quotient stays below 1: a
  // raw 2147483648 with the range 0 to 1000 gives 500.
  double uniform(double low, double high) { return low + (high - low) * (random_() / 4294967296.0); }

private:
  std::mt19937 random_; // its raw numbers are the same everywhere, unlike the distributions
};

// Sum over both coordinates of target minus mapped start, squared. It is the common yardstick for
// the solver and both references.
double sumSquaresOf(const Pairs& pairs, const ImagePlacement& p) {
  double sum = 0;
  for (int i = 1; i <= pairs.count(); ++i) {
    const PointRow& a = pairs.image[i];
    const double dX = pairs.target[i].x - (p.origin.x + a.x * p.uVector.x + a.y * p.vVector.x);
    const double dY = pairs.target[i].y - (p.origin.y + a.x * p.uVector.y + a.y * p.vVector.y);
    sum += dX * dX + dY * dY;
  }
  return sum;
}

// The best placement of the model for the rotation phi: the scales and the shift by linear least
// squares about the centroids, where the scales decouple.
ImagePlacement bestForRotation(const Pairs& pairs, double phi) {
  // Taking the means out of both tables removes the shift from the problem; it is recovered from
  // the centroids at the end.
  double x0 = 0, y0 = 0, X0 = 0, Y0 = 0;
  const int n = pairs.count();
  for (int i = 1; i <= n; ++i) {
    x0 += pairs.image[i].x / n, y0 += pairs.image[i].y / n;
    X0 += pairs.target[i].x / n, Y0 += pairs.target[i].y / n;
  }
  const double c = std::cos(phi), s = std::sin(phi);
  double sxx = 0, syy = 0, u = 0, v = 0;
  for (int i = 1; i <= n; ++i) {
    const double x = pairs.image[i].x - x0, y = pairs.image[i].y - y0;
    const double X = pairs.target[i].x - X0, Y = pairs.target[i].y - Y0;
    sxx += x * x, syy += y * y;
    // u and v project the centred targets on the two model directions (c, s) and (-s, c). As these
    // are perpendicular, the squared error splits into one part with mx alone and one with my
    // alone.
    u += c * x * X + s * x * Y;
    v += -s * y * X + c * y * Y;
  }
  // Each scale is a one-parameter regression and may come out negative, so mirrored sets need no
  // special case. Turning phi by half a turn flips both scales and directions and gives the same
  // placement. The starts must differ in x and in y, or a divisor is 0.
  const double mx = u / sxx, my = v / syy;
  ImagePlacement p;
  p.uVector = {mx * c, mx * s, 0};
  p.vVector = {-my * s, my * c, 0};
  // Chosen so that the centroid of the starts maps to the centroid of the targets.
  p.origin = {X0 - x0 * p.uVector.x - y0 * p.vVector.x, Y0 - x0 * p.uVector.y - y0 * p.vVector.y, 0};
  return p;
}

// A grid of rotations, then a golden-section search around each of the three best.
double optimumSumSquares(const Pairs& pairs) {
  const auto sumAt = [&](double phi) { return sumSquaresOf(pairs, bestForRotation(pairs, phi)); };
  constexpr int kGrid = 720;
  // Half a degree per grid point. The sum can have several local minima over the rotation, so a
  // search from a single start could settle in the wrong one.
  const double step = 2 * M_PI / kGrid;
  std::vector<std::pair<double, double>> grid;
  for (int k = 0; k < kGrid; ++k) grid.push_back({sumAt(-M_PI + k * step), -M_PI + k * step});
  std::partial_sort(grid.begin(), grid.begin() + 3, grid.end());
  double best = grid[0].first;
  const double golden = (std::sqrt(5.0) - 1) / 2;
  for (int start = 0; start < 3; ++start) {
    double a = grid[start].second - step, b = grid[start].second + step;
    // Each round keeps about 0.618 of the interval, so the initial width of one degree reaches
    // 1e-15 after some 63 rounds. The cap ends the loop should rounding keep the interval from
    // shrinking that far.
    for (int k = 0; k < 200 && b - a > 1e-15; ++k) {
      const double p = b - golden * (b - a), q = a + golden * (b - a);
      if (sumAt(p) < sumAt(q)) {
        b = q;
      } else {
        a = p;
      }
    }
    best = std::min(best, sumAt((a + b) / 2));
  }
  return best;
}

// Five full Gauss-Newton steps from the affine seed, the V scale signed as the seed's
// determinant, solved by elimination with partial pivoting.
double fivePlainStepsSumSquares(const Pairs& pairs) {
  ImagePlacement seed;
  // NAN tells the caller that there is no result to compare with.
  if (!solveAffine(pairs.image.data(), pairs.target.data(), &seed, pairs.count())) return NAN;
  const PointRow& U = seed.uVector;
  const PointRow& V = seed.vVector;
  // The parameters are shift x, shift y, U scale, signed V scale and rotation. The rotation comes
  // from U alone, so any shear in the seed is dropped. For U = (1, 0) and V = (0, -1) the
  // determinant is -1, the V scale becomes -1, and placementOf gives V = (0, -1) again.
  double q[5] = {seed.origin.x, seed.origin.y, std::hypot(U.x, U.y),
                 std::copysign(std::hypot(V.x, V.y), U.x * V.y - U.y * V.x), std::atan2(U.y, U.x)};
  const auto placementOf = [](const double* q) {
    ImagePlacement p;
    p.origin = {q[0], q[1], 0};
    p.uVector = {q[2] * std::cos(q[4]), q[2] * std::sin(q[4]), 0};
    p.vVector = {-q[3] * std::sin(q[4]), q[3] * std::cos(q[4]), 0};
    return p;
  };
  for (int iteration = 0; iteration < 5; ++iteration) {
    const double c = std::cos(q[4]), s = std::sin(q[4]);
    // Normal equations with the right-hand side as sixth column, so that row swaps and elimination
    // carry it along.
    double A[5][6] = {};
    for (int i = 1; i <= pairs.count(); ++i) {
      const double x = pairs.image[i].x, y = pairs.image[i].y;
      // Derivatives of the mapped X and Y by the five parameters, in the order of q. The last
      // entry, by the rotation, depends on the current scales and angle, so the rows are rebuilt
      // in every iteration.
      const double rowX[5] = {1, 0, c * x, -s * y, -q[2] * s * x - q[3] * c * y};
      const double rowY[5] = {0, 1, s * x, c * y, q[2] * c * x - q[3] * s * y};
      const double dX = pairs.target[i].x - (q[0] + q[2] * c * x - q[3] * s * y);
      const double dY = pairs.target[i].y - (q[1] + q[2] * s * x + q[3] * c * y);
      for (int j = 0; j < 5; ++j) {
        for (int k = 0; k < 5; ++k) A[j][k] += rowX[j] * rowX[k] + rowY[j] * rowY[k];
        A[j][5] += rowX[j] * dX + rowY[j] * dY;
      }
    }
    for (int k = 0; k < 5; ++k) {
      int pivot = k;
      for (int j = k + 1; j < 5; ++j)
        if (std::fabs(A[j][k]) > std::fabs(A[pivot][k])) pivot = j;
      std::swap(A[k], A[pivot]);
      for (int j = k + 1; j < 5; ++j) {
        const double factor = A[j][k] / A[k][k];
        for (int m = k; m < 6; ++m) A[j][m] -= factor * A[k][m];
      }
    }
    double d[5];
    for (int k = 4; k >= 0; --k) {
      double sum = A[k][5];
      for (int m = k + 1; m < 5; ++m) sum -= A[k][m] * d[m];
      d[k] = sum / A[k][k];
    }
    // The full step is taken without checking that the sum of squares went down, so this reference
    // can overshoot.
    for (int k = 0; k < 5; ++k) q[k] += d[k];
  }
  return sumSquaresOf(pairs, placementOf(q));
}

TEST(Solvers, ScaledXYReachesTheOptimumOfShearedSets) {
  struct Case {
    const char* name;
    std::uint32_t seed;
    int pairs;
    double shear; // the largest; each set draws from half of it to all of it
    bool mirrored;
    double noise;
  };
  const Case cases[] = {
      {"eight pairs, shear 0.4", 7, 8, 0.4, false, 1},
      {"eight pairs, shear -0.4, mirrored", 8, 8, -0.4, true, 1},
      {"five pairs, shear 0.5, noisy", 9, 5, 0.5, false, 100},
      {"five pairs, shear -0.5, mirrored, noisy", 10, 5, -0.5, true, 100},
      {"six pairs, shear -0.5, noise beyond the signal", 11, 6, -0.5, false, 300},
      {"eight pairs, shear 0.5, mirrored, noisy", 12, 8, 0.5, true, 100},
      {"twelve pairs, shear 0.3, noisy", 13, 12, 0.3, false, 30},
      {"thirty pairs, shear -0.25, mirrored", 14, 30, -0.25, true, 3},
  };
  for (const Case& c : cases) {
    // A generator per case keeps the cases independent: changing one leaves the sets of the others
    // as they are.
    ShearedSets sets(c.seed);
    for (int set = 0; set < 40; ++set) {
      SCOPED_TRACE(std::string(c.name) + ", set " + std::to_string(set));
      const Pairs pairs = sets.next(c.pairs, c.shear * sets.uniform(0.5, 1), c.mirrored, c.noise);
      ImagePlacement placement;
      ASSERT_TRUE(solveScaledXY(pairs.image.data(), pairs.target.data(), &placement, pairs.count()));
      const double ours = sumSquaresOf(pairs, placement);
      const double optimum = optimumSumSquares(pairs);
      // Relative excess over the brute-force optimum, which the noise keeps above zero. Only being
      // worse counts; a sum slightly below the searched optimum passes.
      EXPECT_LE((ours - optimum) / optimum, 1e-9) << ours << " against " << optimum;
      const double fivePlainSteps = fivePlainStepsSumSquares(pairs);
      // Plain steps may run off to values that are not finite, and then there is nothing to
      // compare.
      if (std::isfinite(fivePlainSteps)) {
        EXPECT_LE(ours, fivePlainSteps * (1 + 1e-12));
      }
      const PointRow& U = placement.uVector;
      const PointRow& V = placement.vVector;
      EXPECT_NEAR(U.x * V.x + U.y * V.y, 0, 1e-12 * (U.x * U.x + U.y * U.y));
    }
  }
}

TEST(InvertInPlace, InvertsAndRefusesVanishingPivots) {
  struct Case {
    const char* name;
    std::vector<double> matrix;
    bool invertible;
    std::vector<double> inverse;
  };
  // Together the cases demand a relative pivot test. A pivot of 1e-20 passes alone and 1e-8 passes
  // beside 1e6, but 1 + 1e-14 less 1 is refused, since what remains is only about 1e-14 of the
  // entry it came from. {0, 1, 1, 0} has an inverse, itself, yet is to be refused for the zero on
  // its diagonal.
  const Case cases[] = {
      {"symmetric 3x3", {4, 2, 0, 2, 3, 1, 0, 1, 2}, true,
       {5.0 / 12, -4.0 / 12, 2.0 / 12, -4.0 / 12, 8.0 / 12, -4.0 / 12, 2.0 / 12, -4.0 / 12, 8.0 / 12}},
      {"tiny but well conditioned", {1e-20, 0, 0, 1e-20}, true, {1e20, 0, 0, 1e20}},
      {"zero pivot", {0, 1, 1, 0}, false, {}},
      {"rows of different scales", {1e6, 0, 0, 1e-8}, true, {1e-6, 0, 0, 1e8}},
      {"pivot lost to rounding", {1, 1, 1, 1 + 1e-14}, false, {}},
      {"large pivot lost to rounding", {1e8, 1e8, 1e8, 1e8 + 1e-5}, false, {}},
      {"not finite", {NAN, 0, 0, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The inversion overwrites its input, so it works on a copy. The order follows from the number
    // of elements: nine give 3.
    std::vector<double> m = c.matrix;
    const int order = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
    const bool inverted = invertInPlace(m.data(), order);
    EXPECT_EQ(inverted, c.invertible);
    // Refused matrices have an empty expected inverse, which the loop below must not index.
    if (!inverted || !c.invertible) continue;
    // The relative part serves entries such as 1e20, the absolute part those whose expected value
    // is 0.
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(m[i], c.inverse[i], 1e-15 * std::fabs(c.inverse[i]) + 1e-15);
  }
}

} // namespace
