/*
 * Checks computeFit from picked pairs to the finished result. The tests fill a state's tables
 * through pickPairs, choose a kind where the default will not do, run the fit, then read both
 * sides of it: placement, residuals and statistics in the state, text and message boxes in the
 * fake drawing. Expected spreads follow sigma0 = sqrt(sumSquares / f), where f is two equations
 * per pair less the parameters of the kind. A refused fit must leave the source placement as the
 * result.
 */
#include <cmath>
#include <string>

#include "drawing_fixture.h"

namespace {

using fakedrawing::Point;

// Expected outcome of one kind on the four pairs. Helmert leaves f = 8 - 4 = 4 and sigma0 =
// sqrt(0.5 / 4), the parallelogram f = 8 - 6 = 2 and sqrt(0.25 / 2), so two different fits share
// the spread 0.354.
struct FourPairCase {
  const char* name;
  TransformKind kind;
  ImagePlacement result;
  PointRow residuals[4];
  double sumSquares;
  double sigma0;
  double sigmaTolerance;
  const char* sigmaLine;
};

class ComputeFit : public DrawingTest {};

TEST_F(ComputeFit, FourPairsWithEachKind) {
  const FourPairCase cases[] = {
      {"helmert", kHelmert, {{100, 200, 0}, {1.025, 0.025, 0}, {-0.025, 1.025, 0}},
       {{0, 0, 0}, {-0.25, -0.25, 0}, {0.25, -0.25, 0}, {0, 0.5, 0}}, 0.5, std::sqrt(0.125), 1e-12,
       "\nStandardabweichung      :              0.354"},
      {"parallelogram", kParallelogram, {{100, 199.75, 0}, {1, 0.05, 0}, {0, 1.05, 0}},
       {{0, 0.25, 0}, {0, -0.25, 0}, {0, -0.25, 0}, {0, 0.25, 0}}, 0.25, std::sqrt(0.125), 1e-12,
       "\nStandardabweichung      :              0.354"},
  };
  for (const FourPairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases expect the same sigma line, so output left over from the first would satisfy the
    // search made for the second.
    freshDrawing();
    TransformState state;
    pickPairs(state, fourPairs());
    state.kind = c.kind;
    ASSERT_TRUE(state.computeFit());
    const ImagePlacement& r = state.result;
    const double got[] = {r.origin.x, r.origin.y, r.uVector.x, r.uVector.y, r.vVector.x, r.vVector.y};
    const double want[] = {c.result.origin.x, c.result.origin.y, c.result.uVector.x,
                           c.result.uVector.y, c.result.vVector.x, c.result.vVector.y};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "component " << i;
    for (int k = 1; k <= 4; ++k) {
      // Tables count pairs from 1, the expected array from 0. A residual is target minus fitted
      // point: Helmert puts pair 2 at (110.25, 200.25) and its target is (110, 200), hence (-0.25,
      // -0.25).
      EXPECT_NEAR(state.residuals[k].x, c.residuals[k - 1].x, 1e-9) << "pair " << k;
      EXPECT_NEAR(state.residuals[k].y, c.residuals[k - 1].y, 1e-9) << "pair " << k;
    }
    EXPECT_NEAR(state.sumSquares, c.sumSquares, 1e-9);
    EXPECT_NEAR(state.sumResiduals, 0, 1e-9);
    EXPECT_NEAR(state.sigma0, c.sigma0, c.sigmaTolerance);
    EXPECT_NE(drawing().printed.find(c.sigmaLine), std::string::npos) << drawing().printed;
  }
}

TEST_F(ComputeFit, ScaledXYOnTheFourPairs) {
  TransformState state;
  pickPairs(state, fourPairs());
  state.kind = kScaledXY;
  ASSERT_TRUE(state.computeFit());
  // References rounded to five decimals, hence the tolerance. Eight equations less five parameters
  // give f = 3, and sqrt(0.38102 / 3) = 0.35638.
  EXPECT_NEAR(state.sumSquares, 0.38102, 5e-6);
  EXPECT_NEAR(state.sigma0, 0.35638, 5e-6);
  EXPECT_NEAR(state.sigma0, std::sqrt(state.sumSquares / 3), 1e-15);
  const ImagePlacement& r = state.result;
  EXPECT_NEAR(r.uVector.x * r.vVector.x + r.uVector.y * r.vVector.y, 0, 1e-12);
}

TEST_F(ComputeFit, PrintsKindResidualsAndStatistics) {
  TransformState state;
  pickPairs(state, fourPairs());
  // The whole text is compared below, so anything printed before computeFit has to go.
  drawing().printed.clear();
  ASSERT_TRUE(state.computeFit());
  // Zeros print without the sign that rounding may leave them.
  EXPECT_EQ(drawing().printed,
            "\nTransformation Typ:0"
            "\n     0.000      0.000"
            "\n    -0.250     -0.250"
            "\n     0.250     -0.250"
            "\n     0.000      0.500"
            "\nSumme der Restklaffungen:              0.000"
            "\nStandardabweichung      :              0.354");
}

// The four pairs with the last target off by 0.0016 instead of 1: residuals of a few
// ten-thousandths, negative ones among them, that print as unsigned zeros.
TEST_F(ComputeFit, TinyNegativeResidualsPrintAsUnsignedZeros) {
  TransformState state;
  pickPairs(state,
            {{{0, 0}, {100, 200}}, {{10, 0}, {110, 200}}, {{0, 10}, {100, 210}}, {{10, 10}, {110, 210.0016}}});
  drawing().printed.clear();
  ASSERT_TRUE(state.computeFit());
  // The smaller error scales the residuals of the four pairs by 0.0016: -0.25 becomes -0.0004,
  // printed as 0.000, and 0.5 becomes 0.0008, printed as 0.001. Sigma shows significant digits
  // rather than three decimals, so it still reads 0.000566.
  EXPECT_NEAR(state.residuals[2].x, -0.0004, 1e-12);
  EXPECT_EQ(drawing().printed,
            "\nTransformation Typ:0"
            "\n     0.000      0.000"
            "\n     0.000      0.000"
            "\n     0.000      0.000"
            "\n     0.000      0.001"
            "\nSumme der Restklaffungen:              0.000"
            "\nStandardabweichung      :           0.000566");
}

TEST_F(ComputeFit, ExactFitWithoutRedundancyHasZeroSigma) {
  struct Case {
    const char* name;
    TransformKind kind;
    std::vector<std::pair<Point, Point>> pairs;
  };
  const Case cases[] = {
      {"two pairs, helmert", kHelmert, {{{0, 0}, {5, 5}}, {{10, 0}, {5, 25}}}},
      {"three pairs, parallelogram", kParallelogram, {{{0, 0}, {1, 2}}, {{10, 0}, {21, 3}}, {{0, 10}, {-4, 40}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDrawing();
    TransformState state;
    pickPairs(state, c.pairs);
    state.kind = c.kind;
    ASSERT_TRUE(state.computeFit());
    // With as many equations as parameters f is 0 and sumSquares / f has no value; sigma0 must
    // then be exactly 0, while the sum of squares may keep rounding noise.
    EXPECT_EQ(state.sigma0, 0);
    EXPECT_NEAR(state.sumSquares, 0, 1e-20);
    EXPECT_NE(drawing().printed.find("\nStandardabweichung      :                  0"), std::string::npos)
        << drawing().printed;
  }
}

TEST_F(ComputeFit, RefusalKeepsTheSourcePlacementAndDescribesIt) {
  TransformState state;
  // Two pairs cannot determine the five parameters.
  pickPairs(state, {{{0, 0}, {100, 200}}, {{10, 0}, {110, 201}}});
  state.kind = kScaledXY;
  state.result.origin = {42, 42, 0}; // overwritten by the copy of source
  drawing().printed.clear();
  EXPECT_FALSE(state.computeFit());
  ASSERT_EQ(drawing().boxes.size(), 1u);
  EXPECT_EQ(drawing().boxes[0].text,
            "Transformation nicht bestimmbar!\nZu wenige oder ung\xFCnstig verteilte Passpunkte.");
  EXPECT_EQ(drawing().boxes[0].title, "Tarvelin");
  EXPECT_EQ(drawing().boxes[0].style, 0x10u);
  EXPECT_EQ(state.result.origin.x, 0);
  EXPECT_EQ(state.result.uVector.x, 1);
  EXPECT_EQ(state.result.vVector.y, 1);
  // Residuals against the identity placement.
  EXPECT_EQ(state.residuals[2].x, 100);
  // Target minus source: pair 2 gives (110 - 10, 201 - 0). The sum below runs over both
  // coordinates of both pairs.
  EXPECT_EQ(state.residuals[2].y, 201);
  EXPECT_EQ(state.sumResiduals, 100 + 200 + 100 + 201);
  EXPECT_EQ(state.sigma0, 0); // f = -1
  // The command line says so too, in place of a sum and a spread that would read as a perfect fit.
  EXPECT_EQ(drawing().printed,
            "\nTransformation Typ:1"
            "\n   100.000    200.000"
            "\n   100.000    201.000"
            "\nTransformation nicht bestimmbar!");
}

// Targets so far out that the squares of the residuals overflow: the solver gives parameters,
// but no spread can be told, so the fit is refused as one that cannot be determined.
TEST_F(ComputeFit, OverflowingResidualsRefuseTheFit) {
  TransformState state;
  // 1e160 squared is 1e320, beyond the largest double of about 1.8e308, while the coordinates
  // themselves are still finite.
  pickPairs(state, {{{0, 0}, {1e160, -1e160}}, {{10, 0}, {-1e160, 1e160}}, {{0, 10}, {1e160, 1e160}}});
  state.kind = kHelmert;
  drawing().printed.clear();
  EXPECT_FALSE(state.computeFit());
  EXPECT_TRUE(state.fitRefused);
  EXPECT_EQ(state.resultOrigin, ResultOrigin::refusedFit);
  ASSERT_EQ(drawing().boxes.size(), 1u);
  EXPECT_EQ(drawing().boxes[0].text,
            "Transformation nicht bestimmbar!\nZu wenige oder ung\xFCnstig verteilte Passpunkte.");
  EXPECT_EQ(state.result.uVector.x, 1); // the source placement, not the fit
  EXPECT_EQ(state.residuals[1].x, 1e160);
  EXPECT_EQ(drawing().printed.find("Standardabweichung"), std::string::npos) << drawing().printed;
  EXPECT_NE(drawing().printed.find("\nTransformation nicht bestimmbar!"), std::string::npos);
}

TEST_F(ComputeFit, RefusesWithoutPairsAndPrintsNothing) {
  TransformState state;
  // Without pairs the refusal comes before any output, unlike the one for too few pairs, which
  // prints its residual table first.
  EXPECT_FALSE(state.computeFit());
  EXPECT_FALSE(state.computeImagePoints());
  EXPECT_EQ(drawing().printed, "");
  EXPECT_EQ(state.result.uVector.x, 1);
  EXPECT_EQ(state.result.vVector.y, 1);
}

} // namespace
