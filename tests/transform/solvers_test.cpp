#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "transform/solvers.h"

namespace {

using Solver = bool (*)(const PointRow*, const PointRow*, ImagePlacement*, int);

// Tables with row 0 as scratch, the way the state holds them.
struct Pairs {
  std::vector<PointRow> image{PointRow{}};
  std::vector<PointRow> target{PointRow{}};
  int count() const { return static_cast<int>(image.size()) - 1; }
};

Pairs exactPairs(const std::function<PointRow(double, double)>& model) {
  Pairs pairs;
  for (auto [x, y] : {std::pair{10.0, 20.0}, {400.0, 35.0}, {380.0, 300.0}, {25.0, 280.0}, {200.0, 150.0}}) {
    pairs.image.push_back({x, y, 0});
    pairs.target.push_back(model(x, y));
  }
  return pairs;
}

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
    expectPlacement(placement, marked(), 0);
  }
}

TEST(Solvers, RefuseAbsentTables) {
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
  pairs.image = {{}, {0, 0, 0}, {100, 0, 0}};
  pairs.target = {{}, {50, 60, 0}, {50, 260, 0}}; // scale 2, rotated by 90 degrees
  ImagePlacement placement;
  ASSERT_TRUE(solveHelmert(pairs.image.data(), pairs.target.data(), &placement, 2));
  expectPlacement(placement, {{50, 60, 0}, {0, 2, 0}, {-2, 0, 0}}, 1e-12);
}

TEST(Solvers, ScaledXYOnNoisyDataStaysPerpendicularAndLeavesTheAffineSeed) {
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
      const auto at = [cx = cx, cy = cy](const ImagePlacement& p, bool y) {
        return y ? p.origin.y + cx * p.uVector.y + cy * p.vVector.y : p.origin.x + cx * p.uVector.x + cy * p.vVector.x;
      };
      EXPECT_NEAR(at(placement, false), at(c.expected, false), c.tolerance) << "corner " << cx << ", " << cy;
      EXPECT_NEAR(at(placement, true), at(c.expected, true), c.tolerance) << "corner " << cx << ", " << cy;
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
    std::vector<double> m = c.matrix;
    const int order = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
    const bool inverted = invertInPlace(m.data(), order);
    EXPECT_EQ(inverted, c.invertible);
    if (!inverted || !c.invertible) continue;
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(m[i], c.inverse[i], 1e-15 * std::fabs(c.inverse[i]) + 1e-15);
  }
}

} // namespace
