#include "cadhost/editor/input/input_parser.h"

#include <gtest/gtest.h>

#include <clocale>

namespace cadhost {
namespace {

struct PointCase {
  const char* name;
  const char* text;
  std::optional<Point3> expected;
};

TEST(InputParser, Points) {
  const PointCase cases[] = {
      {"two coordinates", "1.5,-2", Point3{1.5, -2, 0}},
      {"three coordinates", "0,0,7.25", Point3{0, 0, 7.25}},
      {"blanks and plus sign", " +3 , 4e2 ", Point3{3, 400, 0}},
      {"one coordinate", "5", std::nullopt},
      {"four coordinates", "1,2,3,4", std::nullopt},
      {"empty coordinate", "1,", std::nullopt},
      {"decimal comma is a separator, not a decimal point", "1,5", Point3{1, 5, 0}},
      {"letters", "1,a", std::nullopt},
      {"infinity", "inf,0", std::nullopt},
      {"not a number", "0,nan", std::nullopt},
      {"overflow", "1e999,0", std::nullopt},
      {"trailing garbage", "1,2x", std::nullopt},
      {"two signs", "--1,2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parsePoint(c.text), c.expected) << c.name;
}

TEST(InputParser, PointsIgnoreDecimalCommaLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not generated";
  EXPECT_EQ(parsePoint("2.5,0.125"), (Point3{2.5, 0.125, 0}));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(InputParser, Handles) {
  const struct {
    const char* text;
    std::optional<std::string> expected;
  } cases[] = {
      {"#1a", "1A"},   {"#00FF", "FF"},  {"#0", "0"}, {" #2F ", "2F"},
      {"#", std::nullopt}, {"#xyz", std::nullopt}, {"1A", std::nullopt},
      {"#12345678901234567", std::nullopt}, {"#0000000000000000001", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHandleInput(c.text), c.expected) << c.text;
}

TEST(InputParser, CommandWords) {
  const struct {
    const char* text;
    const char* name; // null: not a command word
    bool transparent;
  } cases[] = {
      {"line", "LINE", false},        {"_line", "LINE", false}, {"._copy", "COPY", false},
      {"'redraw", "REDRAW", true},    {"'_redraw", "REDRAW", true},
      {"TARV-SHEAR", "TARV-SHEAR", false}, {"Tarvelin?", "TARVELIN?", false},
      {"", nullptr, false},           {"_.", nullptr, false}, {"two words", nullptr, false},
      {"(setq a 1)", nullptr, false}, {"a'b", nullptr, false},
  };
  for (const auto& c : cases) {
    const auto word = parseCommandWord(c.text);
    if (!c.name) {
      EXPECT_FALSE(word) << c.text;
      continue;
    }
    ASSERT_TRUE(word) << c.text;
    EXPECT_EQ(word->name, c.name);
    EXPECT_EQ(word->transparent, c.transparent) << c.text;
  }
}

TEST(InputParser, SelectionWords) {
  using K = SelectionInput;
  const struct {
    const char* text;
    SelectionInput::Kind kind;
    bool corners;
  } cases[] = {
      {"", K::end, false},          {"   ", K::end, false},      {"3,4", K::point, false},
      {"#2A", K::byHandle, false},  {"all", K::all, false},      {"_X", K::all, false},
      {"l", K::last, false},        {"P", K::previous, false},   {"w", K::window, false},
      {"C", K::crossing, false},    {"W 0,0 10,10", K::window, true},
      {"c 10,10 0,0", K::crossing, true}, {"W 0,0", K::invalid, false},
      {"W a b", K::invalid, false}, {"everything", K::invalid, false},
  };
  for (const auto& c : cases) {
    const auto input = parseSelectionInput(c.text);
    EXPECT_EQ(input.kind, c.kind) << c.text;
    EXPECT_EQ(input.hasCorners, c.corners) << c.text;
  }
  const auto window = parseSelectionInput("W 0,1 10,11");
  EXPECT_EQ(window.p1, (Point3{0, 1, 0}));
  EXPECT_EQ(window.p2, (Point3{10, 11, 0}));
  EXPECT_EQ(parseSelectionInput("#0a").handle, "A");
}

} // namespace
} // namespace cadhost
