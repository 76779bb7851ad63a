/*
 * Checks the text report written for an image transformation. The tests fill a TransformState,
 * partly by running pickLines and computeFit on lines queued in the fake drawing and partly by
 * setting its fields directly. The written() helper saves the state to fit.rep in the test's
 * folder and returns the contents, which are compared whole or by chosen lines. States without
 * pairs, with an accepted fit and with a refused fit are covered.
 */
#include <string>

#include "files/report.h"
#include "temp_folder.h"

namespace {

using fakedrawing::addLine;

class Report : public FileTest {
protected:
  // The four-pair example, fitted with kind.
  void fitFourPairs(TransformState& state, TransformKind kind) {
    // The selection must be queued before pickLines asks for it. Each line runs from a source
    // point to its target: the first three are shifted by exactly (100, 200), the fourth ends 1
    // higher in y, so the fits keep residuals.
    drawing().selections.push_back({addLine({0, 0}, {100, 200}), addLine({10, 0}, {110, 200}),
                                    addLine({0, 10}, {100, 210}), addLine({10, 10}, {110, 211})});
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(state.pickLines());
    state.kind = kind;
    ASSERT_TRUE(state.computeFit());
  }
  void holdImage(TransformState& state, const char* fileName) {
    state.imageData = acutBuildList(RTDXF0, "IMAGE", 0);
    state.imageFileName = fileName;
  }
  std::string written(const TransformState& state) {
    writeReport(state, path("fit.rep").c_str());
    return read(path("fit.rep"));
  }
};

// Ends without a line break because the kind follows on the same line; each further line brings
// its own break in front.
const std::string kHeader = "TARVELIN 3.0\nBildtransformation\nTransformationstyp: ";

TEST_F(Report, WithoutPairs) {
  struct Case {
    const char* name;
    TransformKind kind;
    const char* image;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing picked", kHelmert, nullptr, kHeader + "Helmert"},
      {"image only", kScaledXY, "C:\\Pl\xE4ne\\blatt 3.tif", kHeader + "XY-Skaliert\nBilddatei C:\\Pl\xE4ne\\blatt 3.tif"},
      {"parallelogram", kParallelogram, nullptr, kHeader + "Parallelogramm"},
      {"unknown kind", static_cast<TransformKind>(7), nullptr, kHeader + "Parallelogramm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransformState state;
    state.kind = c.kind;
    if (c.image != nullptr) holdImage(state, c.image);
    EXPECT_EQ(written(state), c.expected);
  }
}

TEST_F(Report, PairsWithoutImage) {
  TransformState state;
  fitFourPairs(state, kParallelogram);
  // The fitted y is 199.75 + 0.05x + 1.05y, giving 199.75 at (0, 0) against a target of 200, hence
  // DIFF 0.250. The four squares of 0.25 add up to 0.25; with 8 coordinates and 6 parameters, s0
  // is sqrt(0.25 / 2) = 0.354. The literal is split after \xDC because the following "be" would be
  // read as more hexadecimal digits.
  const std::string expected =
      kHeader + "Parallelogramm"
      "\n4 Punktpaare"
      "\nStandardabweichung s0:0.354"
      "\nVerbesserungssumme ds: 0.0000 ds\xB2:0.2500"
      "\nP:      100.000      199.750"
      "\nU:        1.000        0.050"
      "\nV:        0.000        1.050"
      "\n"
      "\n\xDC" "bertragungspunktpaare:"
      "\nPA        0.000        0.000  PE      100.000      200.000  DIFF        0.000        0.250"
      "\nPA       10.000        0.000  PE      110.000      200.000  DIFF        0.000       -0.250"
      "\nPA        0.000       10.000  PE      100.000      210.000  DIFF        0.000       -0.250"
      "\nPA       10.000       10.000  PE      110.000      211.000  DIFF        0.000        0.250";
  EXPECT_EQ(written(state), expected);
}

TEST_F(Report, ImageAndPairsAndAWorldFilePlacement) {
  TransformState state;
  holdImage(state, "plan.tif");
  fitFourPairs(state, kHelmert);
  state.result.origin = {-12.5, 3.25, 0}; // as if read from a world file after the fit
  const std::string text = written(state);
  EXPECT_EQ(text.rfind(kHeader + "Helmert\nBilddatei plan.tif\n4 Punktpaare\nStandardabweichung s0:0.354\n", 0), 0u) << text;
  // P shows the origin set after the fit, while U and V are still the fitted ones. For Helmert, V
  // is U turned by 90 degrees: (1.025, 0.025) becomes (-0.025, 1.025).
  EXPECT_NE(text.find("\nP:      -12.500        3.250\nU:        1.025        0.025\nV:       -0.025        1.025\n"),
            std::string::npos) << text;
  EXPECT_NE(text.back(), '\n');
}

TEST_F(Report, ReplacesAFileOfTheSameName) {
  TransformState state;
  // Longer than the new report, so leftover text would show if the file were not cut.
  write(path("fit.rep"), std::string(500, 'x'));
  const std::string first = written(state);
  EXPECT_EQ(written(state), first);
  EXPECT_EQ(first, kHeader + "Helmert");
}

TEST_F(Report, ARefusedFitIsSaidSoAndClaimsNoStatistics) {
  TransformState state;
  holdImage(state, "plan.tif");
  // Two pairs cannot determine the five parameters.
  drawing().selections.push_back({addLine({0, 0}, {100, 200}), addLine({10, 0}, {110, 201})});
  ASSERT_TRUE(state.pickLines());
  state.kind = kScaledXY;
  ASSERT_FALSE(state.computeFit());
  // With no fit, DIFF is measured from the placement kept, here the unit one: (100, 200) - (0, 0)
  // and (110, 201) - (10, 0).
  const std::string expected =
      kHeader + "XY-Skaliert\nBilddatei plan.tif"
      "\nTransformation nicht bestimmbar! Keine Ausgleichung, DIFF zur bisherigen Bildlage."
      "\n2 Punktpaare"
      "\nP:        0.000        0.000"
      "\nU:        1.000        0.000"
      "\nV:        0.000        1.000"
      "\n"
      "\n\xDC" "bertragungspunktpaare:"
      "\nPA        0.000        0.000  PE      100.000      200.000  DIFF      100.000      200.000"
      "\nPA       10.000        0.000  PE      110.000      201.000  DIFF      100.000      201.000";
  EXPECT_EQ(written(state), expected);
}

// Values that round to zero print as an unsigned zero in every fixed field; any other value,
// however small, keeps its sign and every field its width.
TEST_F(Report, ValuesThatRoundToZeroShowNoSign) {
  TransformState state;
  fitFourPairs(state, kHelmert);
  state.sumResiduals = -4e-5;
  state.sumSquares = 0.5;
  // At three decimals -0.0004 becomes 0.000, but -0.0006 becomes -0.001 and keeps its sign.
  state.result.origin = {-0.0004, -0.0006, 0};
  state.result.uVector = {1.025, -0.0};
  state.result.vVector = {-1e-300, 1.025, 0};
  // The point tables count from 1, so this is the first pair listed.
  state.sourcePoints[1] = {-0.0, -0.00049, 0};
  state.residuals[1] = {-1e-17, 0.0004, 0};
  const std::string text = written(state);
  EXPECT_EQ(text.find("-0.000"), std::string::npos) << text;
  for (const char* line : {"\nVerbesserungssumme ds: 0.0000 ds\xB2:0.5000\n",
                           "\nP:        0.000       -0.001\n", "\nU:        1.025        0.000\n",
                           "\nV:        0.000        1.025\n",
                           "\nPA        0.000        0.000  PE      100.000      200.000  DIFF        0.000        0.000\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
}

} // namespace
