/*
 * Checks how TransformState takes an image and control lines from the drawing, and what it keeps
 * when a pick is refused. A test queues the user's answers in the in-memory drawing (entSelAnswers
 * for an image, selections for lines), calls pickImage or pickLines, then compares the state with
 * what the drawing recorded: prompts, boxes, alerts and freed selection sets. The table tests
 * start each case with freshDrawing, which also expects the case before to have released its
 * entity lists. Point tables are read from index 1, the first pair.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "drawing_fixture.h"

namespace {

using fakedrawing::addImage;
using fakedrawing::addImageDefinition;
using fakedrawing::addLine;
using fakedrawing::Point;

class PickImage : public DrawingTest {
protected:
  // Without an argument the definition gets the usual name; a definition with no file name at all
  // has to be made with addImageDefinition(nullptr).
  std::int64_t image(const std::string* fileName = nullptr) {
    const std::string name = "C:\\plans\\sheet 7.tif";
    return addImage({1000, 2000}, {0.5, 0}, {0, 0.5}, {640, 480},
                    addImageDefinition(fileName != nullptr ? fileName : &name));
  }
};

TEST_F(PickImage, TakesPlacementSizeAndFileName) {
  TransformState state;
  drawing().entSelAnswers = {image()};
  ASSERT_TRUE(state.pickImage());
  // The prompt is compared byte by byte: \xE4 is the single Latin-1 byte of the a-umlaut, not
  // UTF-8.
  EXPECT_EQ(drawing().printed, "\nBild w\xE4hlen:");
  EXPECT_EQ(state.imageFileName, "C:\\plans\\sheet 7.tif");
  EXPECT_EQ(state.source.origin.x, 1000);
  EXPECT_EQ(state.source.origin.y, 2000);
  EXPECT_EQ(state.source.uVector.x, 0.5);
  EXPECT_EQ(state.source.vVector.y, 0.5);
  EXPECT_EQ(state.source.vVector.z, 0);
  // The result starts out equal to the source placement, before any fit.
  EXPECT_EQ(state.result.origin.x, 1000);
  EXPECT_EQ(state.result.vVector.y, 0.5);
  EXPECT_EQ(state.pixelWidth, 640);
  EXPECT_EQ(state.pixelHeight, 480);
  ASSERT_NE(state.imageData, nullptr);
  EXPECT_TRUE(drawing().boxes.empty());
}

TEST_F(PickImage, RefusalsKeepTheImageHeldBefore) {
  struct Case {
    const char* name;
    // A function rather than a number, because freshDrawing empties the drawing: the entity has to
    // be made inside its own case.
    std::function<std::int64_t()> make; // what the user picks; 0 cancels
    const char* box;                    // nullptr: no message
  };
  // Placements unlike the held image's, so that taking any of them shows.
  const Point at{5, 6}, u{2, 0}, v{0, 2}, size{10, 10};
  const std::string skew = "skew.tif";
  // 999 names no entity in these small drawings. The last two cases differ in their determinant:
  // (1, 1) and (2, 2) give exactly 0, while 0.2 * 1e-310 is not zero, yet its reciprocal overflows
  // a double, so a plain comparison with zero would let it through.
  const Case cases[] = {
      {"cancelled", [] { return std::int64_t{0}; }, nullptr},
      {"unreadable entity", [] { return std::int64_t{999}; }, "Kein R"},
      {"a line", [] { return addLine({0, 0}, {1, 1}); }, "Element (LINE) ist kein Bild!"},
      {"lower-case type", [] { return fakedrawing::drawing().add({{0, std::string("image")}}); },
       "Element (image) ist kein Bild!"},
      {"no definition", [&] { return addImage(at, u, v, size, 0); }, "Kein rI"},
      {"unreadable definition", [&] { return addImage(at, u, v, size, 999); }, "Kein rI"},
      {"no pixel size",
       [&] {
         // Built by hand because addImage writes a size: here group 13, which holds it, is left
         // out.
         return fakedrawing::drawing().add({{0, std::string("IMAGE")}, {10, at}, {11, u}, {12, v},
                                            {short{340}, addImageDefinition(nullptr)}});
       },
       "Punkte nicht gefunden"},
      {"insertion point not finite",
       [&] { return addImage({NAN, 6}, u, v, size, addImageDefinition(&skew)); },
       "Punkte nicht gefunden"},
      {"parallel pixel vectors",
       [&] { return addImage(at, {1, 1}, {2, 2}, size, addImageDefinition(&skew)); },
       "Bildvektoren U und V sind parallel!"},
      {"a pixel vector too short to invert",
       [&] { return addImage(at, {0.2, 0}, {0, 1e-310}, size, addImageDefinition(&skew)); },
       "Bildvektoren U und V sind parallel!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDrawing();
    // Declared inside the loop so that it is destroyed, and its lists released, before the next
    // freshDrawing counts the live ones.
    TransformState state;
    drawing().entSelAnswers = {image()};
    ASSERT_TRUE(state.pickImage());
    // Kept to compare addresses later: a refusal must leave the very same list in place, not an
    // equal one read anew.
    const EntityList* held = state.imageData;
    drawing().entSelAnswers = {c.make()};
    EXPECT_FALSE(state.pickImage());
    if (c.box == nullptr) {
      EXPECT_TRUE(drawing().boxes.empty());
    } else {
      // Stops the test here if no box came, since the lines below index the first one.
      ASSERT_EQ(drawing().boxes.size(), 1u);
      EXPECT_EQ(drawing().boxes[0].text, c.box);
      EXPECT_EQ(drawing().boxes[0].title, "TARVELIN");
      EXPECT_EQ(drawing().boxes[0].style, 0x10u);
    }
    // Nothing of the refused image is taken, not even its name.
    EXPECT_EQ(state.imageFileName, "C:\\plans\\sheet 7.tif");
    EXPECT_EQ(state.imageData, held);
    EXPECT_EQ(state.pixelWidth, 640);
    EXPECT_EQ(state.pixelHeight, 480);
    EXPECT_EQ(state.source.origin.x, 1000);
    EXPECT_EQ(state.source.uVector.x, 0.5);
    EXPECT_EQ(state.result.origin.y, 2000);
    EXPECT_EQ(state.result.vVector.y, 0.5);
  }
}

TEST_F(PickImage, FileNames) {
  struct Case {
    const char* name;
    bool hasFileName;
    std::string fileName;
    std::string expected;
  };
  // A missing file name does not refuse the image; a fixed text stands in for it. The 1000
  // characters would show a name cut to fit a shorter buffer.
  const Case cases[] = {
      {"definition without a file name", false, "", "Nicht verf\xFCgbar"},
      {"long name kept whole", true, std::string(1000, 'b'), std::string(1000, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDrawing();
    TransformState state;
    drawing().entSelAnswers = {addImage({0, 0}, {1, 0}, {0, 1}, {10, 10},
                                        addImageDefinition(c.hasFileName ? &c.fileName : nullptr))};
    ASSERT_TRUE(state.pickImage());
    EXPECT_EQ(state.imageFileName, c.expected);
  }
}

TEST_F(PickImage, SecondImageReplacesTheFirstAndKeepsTheLines) {
  TransformState state;
  // The lines come before either image, so the pairs have to survive two image picks.
  pickPairs(state, {{{1005, 2010}, {0, 0}}, {{1010, 2000}, {1, 1}}});
  drawing().entSelAnswers = {image()};
  ASSERT_TRUE(state.pickImage());
  const std::string other = "other.tif";
  drawing().entSelAnswers = {addImage({1000, 2000}, {0, 2}, {-2, 0}, {5, 5}, addImageDefinition(&other))};
  ASSERT_TRUE(state.pickImage());
  EXPECT_EQ(state.imageFileName, "other.tif");
  EXPECT_EQ(state.pairCount, 2);
  // With the first image's steps of 0.5, pair 1 would come out as (10, 20); the values below
  // therefore prove that the second placement is used.
  ASSERT_TRUE(state.computeImagePoints());
  // (1005, 2010) = (1000, 2000) + 5 * (0, 2) + (-2.5) * (-2, 0)
  EXPECT_DOUBLE_EQ(state.imagePoints[1].x, 5);
  EXPECT_DOUBLE_EQ(state.imagePoints[1].y, -2.5);
}

// Adds nothing to the fixture: TEST_F names the suite after the class.
class PickLines : public DrawingTest {};

TEST_F(PickLines, TakesLinesInSelectionOrderAndIgnoresOthers) {
  TransformState state;
  const std::int64_t text = drawing().add({{0, std::string("TEXT")}, {10, Point{}}});
  const std::int64_t a = addLine({1, 2, 3}, {4, 5, 6});
  const std::int64_t lower = drawing().add({{0, std::string("line")}, {10, Point{}}, {11, Point{}}});
  const std::int64_t b = addLine({7, 8}, {9, 10});
  const std::int64_t notFinite = addLine({NAN, 0}, {1, 1});
  const std::int64_t noEnd = fakedrawing::drawing().add({{0, std::string("LINE")}, {10, Point{}}});
  // b stands before a although it was drawn later, so pair 1 must be b. Between them are entries
  // to be skipped without ending the pick: another type, an unknown entity, a lower-case type, a
  // NAN coordinate and a line without group 11.
  drawing().selections.push_back({b, text, 999, lower, notFinite, noEnd, a});
  ASSERT_TRUE(state.pickLines());
  EXPECT_EQ(drawing().printed, "\nW\xE4hlen Sie die Transformationslinien:");
  // The selection set is handed back even though some of its entries were unusable.
  EXPECT_EQ(drawing().freedSets, 1);
  ASSERT_EQ(state.pairCount, 2);
  EXPECT_EQ(state.sourcePoints[1].x, 7);
  EXPECT_EQ(state.targetPoints[1].y, 10);
  EXPECT_EQ(state.sourcePoints[2].x, 1);
  EXPECT_EQ(state.sourcePoints[2].z, 0); // elevation is not carried
  EXPECT_EQ(state.targetPoints[2].x, 4);
  ASSERT_NE(state.lines, nullptr);
  // The list holds as many nodes as there are pairs, so skipped entities leave no node behind.
  ASSERT_NE(state.lines->next, nullptr);
  EXPECT_EQ(state.lines->next->next, nullptr);
  // Room for the pairs and ten spare rows, zero-filled.
  for (int k = 3; k < 2 + 10; ++k) EXPECT_EQ(state.sourcePoints[k].x + state.imagePoints[k].x + state.residuals[k].y, 0);
}

// The fit of the dropped pairs goes with them: the list no longer shows it, so confirming must not
// apply it. A placement read from a world file stays.
TEST_F(PickLines, OneLineDropsThePairsThatWereThereAndTheirFit) {
  struct Case {
    const char* name;
    bool worldFileRead;
    double originXAfter, uXAfter;
  };
  // 1000 and 0.5 are the image's own placement, to which the result falls back when its fit is
  // dropped; 42 and 7 are the values set below in place of a world file.
  const Case cases[] = {{"after a fit", false, 1000, 0.5}, {"after a world file", true, 42, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDrawing();
    TransformState state;
    const std::string name = "plan.tif";
    drawing().entSelAnswers = {addImage({1000, 2000}, {0.5, 0}, {0, 0.5}, {640, 480}, addImageDefinition(&name))};
    ASSERT_TRUE(state.pickImage());
    pickPairs(state, fourPairs());
    ASSERT_TRUE(state.computeFit());
    if (c.worldFileRead) {
      state.result.origin.x = 42;
      state.result.uVector.x = 7;
      // This mark is what separates the two cases: pickLines discards a fitted result but keeps
      // one that came from a world file.
      state.resultOrigin = ResultOrigin::worldFile;
    }
    // Two entities are selected but one is a line, so the minimum of two has to be checked on
    // usable lines, not on the length of the set.
    drawing().selections.push_back({addLine({0, 0}, {1, 1}), drawing().add({{0, std::string("CIRCLE")}})});
    EXPECT_FALSE(state.pickLines());
    ASSERT_EQ(drawing().alerts.size(), 1u);
    EXPECT_EQ(drawing().alerts[0], "\nMindestens 2 Punkt erforderlich!\nAbbruch");
    EXPECT_EQ(state.pairCount, 0);
    EXPECT_EQ(state.lines, nullptr);
    EXPECT_EQ(state.imagePoints, nullptr);
    EXPECT_EQ(state.residuals, nullptr);
    // With no pairs there is nothing to fit, and the checks below show that this refusal leaves
    // the result untouched.
    EXPECT_FALSE(state.computeFit());
    EXPECT_EQ(state.result.origin.x, c.originXAfter);
    EXPECT_EQ(state.result.uVector.x, c.uXAfter);
    // Still true after the refusal above, since the result is now the image's own placement or the
    // world file's.
    EXPECT_TRUE(state.canApply());
  }
}

TEST_F(PickLines, UnusableSelectionKeepsThePairs) {
  struct Case {
    const char* name;
    bool cancelled;   // else the set's length cannot be read
    int freedSets;    // besides the set of the first pick
  };
  const Case cases[] = {{"cancelled", true, 0}, {"length unreadable", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDrawing();
    TransformState state;
    pickPairs(state, fourPairs());
    const ControlLine* first = state.lines;
    const PointTable targets = state.targetPoints;
    if (c.cancelled) {
      // An empty selection stands for a cancelled pick: there is no set to free.
      drawing().selections.push_back({});
    } else {
      // Two good lines would be enough for a pick, so the refusal can come from nothing but the
      // unreadable length. The set was obtained, though, and must be freed.
      drawing().selections.push_back({addLine({0, 0}, {1, 1}), addLine({2, 2}, {3, 3})});
      drawing().lengthFails = true;
    }
    EXPECT_FALSE(state.pickLines());
    // The 1 is the set freed by pickPairs.
    EXPECT_EQ(drawing().freedSets, 1 + c.freedSets);
    EXPECT_EQ(state.pairCount, 4);
    EXPECT_EQ(state.lines, first);
    EXPECT_EQ(state.targetPoints, targets);
    // 211 is the end of the fourth pair, read through the table to show that its contents survived
    // as well.
    EXPECT_EQ(state.targetPoints[4].y, 211);
    EXPECT_TRUE(drawing().alerts.empty());
  }
}

TEST_F(DrawingTest, ImagePointsTrace) {
  TransformState state;
  const std::string name = "a.tif";
  drawing().entSelAnswers = {addImage({1000, 2000}, {0.5, 0}, {0, 0.5}, {10, 10}, addImageDefinition(&name))};
  ASSERT_TRUE(state.pickImage());
  pickPairs(state, {{{1005, 2010}, {0, 0}}, {{1000, 2000}, {1, 1}}});
  // Drops the prompts of the two picks, leaving the trace alone to compare.
  drawing().printed.clear();
  ASSERT_TRUE(state.computeImagePoints());
  // Pair 1 lies (5, 10) from the insertion point, which at 0.5 units a pixel is pixel (10, 20);
  // the trace prints both. Pair 2 lies on the insertion point and gives zeros.
  EXPECT_EQ(state.imagePoints[1].x, 10);
  EXPECT_EQ(state.imagePoints[1].y, 20);
  EXPECT_EQ(drawing().printed,
            "\nW-Pnts-2-Imagesys:"
            "\nU: 0.500000 0.000000 V: 0.000000 0.500000 B: 1000.000000 2000.000000"
            "\nx:5.000000 y:10.000000 B:10.000000 20.000000"
            "\nx:0.000000 y:0.000000 B:0.000000 0.000000");
}

} // namespace
