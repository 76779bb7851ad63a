#include <cmath>
#include <limits>
#include <string>

#include "drawing_fixture.h"

namespace {

using fakedrawing::addImage;
using fakedrawing::addImageDefinition;
using fakedrawing::Point;

class Confirm : public DrawingTest {
protected:
  std::int64_t imageName = 0;

  // The four pairs, fitted with kind, on an image of half a unit a pixel, away from the origin: the
  // fit is made in its pixel units.
  void prepare(TransformState& state, TransformKind kind) {
    const std::string name = "plan.tif";
    imageName = addImage({-10, -20, 4}, {0.5, 0, 5}, {0, 0.5, 6}, {200, 100}, addImageDefinition(&name));
    drawing().entSelAnswers = {imageName};
    ASSERT_TRUE(state.pickImage());
    pickPairs(state, fourPairs());
    state.kind = kind;
    ASSERT_TRUE(state.computeFit());
  }
  const fakedrawing::Tag& tag(std::int64_t entity, short code) {
    const fakedrawing::Tag* found = drawing().find(entity, code);
    EXPECT_NE(found, nullptr) << "group " << code;
    static const fakedrawing::Tag none{0, std::string()};
    return found != nullptr ? *found : none;
  }
  std::vector<const fakedrawing::Entity*> texts() {
    std::vector<const fakedrawing::Entity*> found;
    for (const auto& e : drawing().entities)
      if (!e.tags.empty() && e.tags[0].text == "TEXT") found.push_back(&e);
    return found;
  }
};

TEST_F(Confirm, WritesTheFitIntoTheImage) {
  TransformState state;
  prepare(state, kParallelogram);
  ASSERT_TRUE(state.applyToImage());
  // In drawing units the fit is X = 100 + x, Y = 199.75 + 0.05 x + 1.05 y; the image's pixel
  // (0, 0) lies at (-10, -20) and its pixel steps are 0.5.
  const Point want[] = {{90, 178.25}, {0.5, 0.025}, {0, 0.525}};
  for (short code : {10, 11, 12}) {
    EXPECT_NEAR(tag(imageName, code).point.x, want[code - 10].x, 1e-9) << "group " << code;
    EXPECT_NEAR(tag(imageName, code).point.y, want[code - 10].y, 1e-9) << "group " << code;
  }
  EXPECT_EQ(tag(imageName, 10).point.z, 4); // elevations as read
  EXPECT_EQ(tag(imageName, 12).point.z, 6);
  EXPECT_EQ(tag(imageName, 13).point.x, 200);
  EXPECT_EQ(tag(imageName, 70).real, 7);
}

// A -0.0 of the arithmetic (a Helmert fit without rotation gives V = (-0.0, a)) reaches the
// drawing as 0, which a DXF writer would otherwise keep as "-0.0".
TEST_F(Confirm, NoNegativeZeroReachesTheImage) {
  TransformState state;
  prepare(state, kHelmert);
  state.result.origin = {-0.0, 5, 0};
  state.result.uVector = {0.5, -0.0, 0};
  state.result.vVector = {-0.0, 0.5, 0};
  ASSERT_TRUE(state.applyToImage());
  for (short code : {10, 11, 12}) {
    const Point& written = tag(imageName, code).point;
    EXPECT_FALSE(std::signbit(written.x) || std::signbit(written.y)) << "group " << code;
  }
  EXPECT_EQ(tag(imageName, 10).point.y, 5);
  EXPECT_EQ(tag(imageName, 11).point.x, 0.5);
}

// A refused fit changes nothing on confirmation: no labels of residuals that belong to no fit,
// no followed or erased lines, no image moved, until a fit succeeds or a world file is read.
TEST_F(Confirm, ARefusedFitAppliesNothing) {
  TransformState state;
  const std::string name = "plan.tif";
  imageName = addImage({-10, -20, 4}, {0.5, 0, 5}, {0, 0.5, 6}, {200, 100}, addImageDefinition(&name));
  drawing().entSelAnswers = {imageName};
  ASSERT_TRUE(state.pickImage());
  const auto lines = pickPairs(state, {{{0, 0}, {100, 200}}, {{10, 0}, {110, 201}}});
  state.kind = kScaledXY; // two pairs cannot determine five parameters
  ASSERT_FALSE(state.computeFit());
  EXPECT_FALSE(state.canApply());
  const std::size_t entities = drawing().entities.size();
  state.labelTargetPoints();
  EXPECT_FALSE(state.applyToImage());
  state.followLines();
  state.deleteLines();
  EXPECT_EQ(drawing().entities.size(), entities);
  EXPECT_TRUE(texts().empty());
  for (std::int64_t line : lines) {
    EXPECT_FALSE(drawing().entity(line).erased);
    EXPECT_EQ(tag(line, 10).point.x, line == lines[0] ? 0 : 10);
  }
  EXPECT_EQ(tag(imageName, 10).point.x, -10);

  // A placement read from a world file may be applied; the refused fit's residuals still label nothing.
  state.resultOrigin = ResultOrigin::worldFile;
  EXPECT_TRUE(state.canApply());
  state.labelTargetPoints();
  EXPECT_TRUE(texts().empty());
  // A fit that succeeds makes everything possible again.
  state.kind = kHelmert;
  ASSERT_TRUE(state.computeFit());
  EXPECT_TRUE(state.canApply());
  EXPECT_FALSE(state.fitRefused);
  state.labelTargetPoints();
  EXPECT_EQ(texts().size(), 2u);
}

TEST_F(Confirm, WithoutImageNothingIsApplied) {
  TransformState state;
  EXPECT_FALSE(state.applyToImage());
  EXPECT_TRUE(drawing().boxes.empty());
}

TEST_F(Confirm, NonFiniteResultChangesNothing) {
  TransformState state;
  prepare(state, kHelmert);
  const auto before = drawing().entities.size();
  const double oldX = tag(imageName, 10).point.x;
  state.result.uVector.x = std::numeric_limits<double>::quiet_NaN();
  state.labelTargetPoints();
  EXPECT_FALSE(state.applyToImage());
  state.followLines();
  state.deleteLines();
  ASSERT_EQ(drawing().boxes.size(), 1u);
  EXPECT_EQ(drawing().boxes[0].text, "Ung\xFCltiges Transformationsergebnis!\nBild nicht ge\xE4ndert.");
  EXPECT_EQ(drawing().boxes[0].title, "Tarvelin");
  EXPECT_EQ(drawing().boxes[0].style, 0x10u);
  EXPECT_EQ(drawing().entities.size(), before);
  EXPECT_EQ(tag(imageName, 10).point.x, oldX);
  for (const auto& e : drawing().entities) EXPECT_FALSE(e.erased);
  EXPECT_EQ(tag(3, 10).point.x, 0); // the first line keeps its start
}

TEST_F(Confirm, FollowedLinesRunFromTheFittedImagePointToTheirTarget) {
  TransformState state;
  prepare(state, kHelmert);
  state.followLines();
  // Lines are entities 3 to 6; the residual of pair 2 is (-0.25, -0.25).
  const fakedrawing::Tag& start = tag(4, 10);
  const fakedrawing::Tag& end = tag(4, 11);
  EXPECT_NEAR(end.point.x - start.point.x, -0.25, 1e-9);
  EXPECT_NEAR(end.point.y - start.point.y, -0.25, 1e-9);
  EXPECT_EQ(end.point.x, 110); // targets stay
}

TEST_F(Confirm, ALineWithoutDataStillUsesUpItsPairNumber) {
  TransformState state;
  prepare(state, kHelmert);
  ControlLine* second = state.lines->next;
  acutRelRb(second->lineData);
  second->lineData = nullptr;
  state.followLines();
  EXPECT_EQ(tag(4, 10).point.x, 10); // the second line is left where it was
  // The third line takes pair 3's point: its residual is (0.25, -0.25).
  EXPECT_NEAR(tag(5, 11).point.x - tag(5, 10).point.x, 0.25, 1e-9);
  EXPECT_NEAR(tag(5, 11).point.y - tag(5, 10).point.y, -0.25, 1e-9);
}

TEST_F(Confirm, PerfectFitMakesEveryFollowedLineZeroLength) {
  TransformState state;
  std::vector<std::pair<Point, Point>> pairs;
  for (auto [x, y] : {std::pair{1.0, 2.0}, {30.0, 4.0}, {7.0, 25.0}, {40.0, 33.0}})
    pairs.push_back({{x, y, 9}, {500 + 2 * x - y, 600 + x + 2 * y, 3}});
  pickPairs(state, pairs);
  ASSERT_TRUE(state.computeFit());
  state.followLines();
  for (std::int64_t line = 1; line <= 4; ++line) {
    EXPECT_NEAR(tag(line, 10).point.x, tag(line, 11).point.x, 1e-9);
    EXPECT_NEAR(tag(line, 10).point.y, tag(line, 11).point.y, 1e-9);
    EXPECT_EQ(tag(line, 10).point.z, 0);
  }
}

TEST_F(Confirm, DeletedLinesAreErasedAndTheImageStays) {
  TransformState state;
  prepare(state, kHelmert);
  state.deleteLines();
  for (std::int64_t line = 3; line <= 6; ++line) EXPECT_TRUE(drawing().entity(line).erased);
  EXPECT_FALSE(drawing().entity(imageName).erased);
}

TEST_F(Confirm, LabelsCarryTheResidualLengthPaddedToTwelve) {
  TransformState state;
  prepare(state, kHelmert);
  drawing().textSize = 3.5;
  state.labelTargetPoints();
  const auto made = texts();
  ASSERT_EQ(made.size(), 4u);
  const char* expected[] = {"0.00        ", "0.35        ", "0.35        ", "0.50        "};
  const Point targets[] = {{100, 200}, {110, 200}, {100, 210}, {110, 211}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const auto& tags = made[k]->tags;
    ASSERT_EQ(tags.size(), 4u); // type, position, height, text in that order
    EXPECT_EQ(tags[1].code, 10);
    EXPECT_EQ(tags[1].point.x, targets[k].x);
    EXPECT_EQ(tags[1].point.y, targets[k].y);
    EXPECT_EQ(tags[2].code, 40);
    EXPECT_EQ(tags[2].real, 3.5);
    EXPECT_EQ(tags[3].code, 1);
    EXPECT_EQ(tags[3].text, expected[k]);
  }
}

TEST_F(Confirm, ShowLineDrawsOneLineUntilReturn) {
  TransformState state;
  prepare(state, kHelmert);
  drawing().printed.clear();
  for (int index : {4, 17, -1}) state.showLine(index);
  EXPECT_TRUE(drawing().graphics.empty());
  EXPECT_EQ(drawing().printed, "");
  state.showLine(1);
  EXPECT_EQ(drawing().printed, "\nGew\xE4hlte Linie wird angezeigt:");
  ASSERT_EQ(drawing().graphics.size(), 2u);
  EXPECT_EQ(drawing().graphics[0], "draw 10,0 110,200 colour 1 highlight 1");
  EXPECT_EQ(drawing().graphics[1], "redraw 0");
  ASSERT_EQ(drawing().prompts.size(), 1u);
  EXPECT_EQ(drawing().prompts[0], "\nZur\xFC""ck mit Return..");
}

TEST_F(DrawingTest, ShowLineWithoutLinesDoesNothing) {
  TransformState state;
  state.showLine(0);
  EXPECT_TRUE(drawing().graphics.empty());
}

} // namespace
