// Test fixture: a fresh in-memory drawing per test, and a check that every entity list the
// module received was released.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fake_drawing.h"
#include "transform/transform_state.h"

class DrawingTest : public ::testing::Test {
protected:
  void SetUp() override { fakedrawing::reset(); }
  void TearDown() override { EXPECT_EQ(fakedrawing::drawing().liveLists, 0) << "entity lists leaked"; }

  fakedrawing::Drawing& drawing() { return fakedrawing::drawing(); }

  // A new drawing for the next case of a table; the case before must have released its lists.
  void freshDrawing() {
    EXPECT_EQ(fakedrawing::drawing().liveLists, 0) << "entity lists leaked";
    fakedrawing::reset();
  }

  // Draws one LINE per pair and lets state pick them in this order.
  std::vector<std::int64_t> pickPairs(TransformState& state,
                                      const std::vector<std::pair<fakedrawing::Point, fakedrawing::Point>>& pairs) {
    std::vector<std::int64_t> names;
    for (const auto& [start, end] : pairs) names.push_back(fakedrawing::addLine(start, end));
    drawing().selections.push_back(names);
    EXPECT_TRUE(state.pickLines());
    return names;
  }
};

// The four pairs on an identity placement used throughout.
inline std::vector<std::pair<fakedrawing::Point, fakedrawing::Point>> fourPairs() {
  return {{{0, 0}, {100, 200}}, {{10, 0}, {110, 200}}, {{0, 10}, {100, 210}}, {{10, 10}, {110, 211}}};
}
