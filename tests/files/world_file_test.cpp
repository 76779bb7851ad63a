#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "files/world_file.h"
#include "temp_folder.h"

namespace {

ImagePlacement example() {
  ImagePlacement p;
  p.origin = {100, 200, 0};
  p.uVector = {0.5, 0.1, 0};
  p.vVector = {-0.1, 0.5, 0};
  return p;
}

const char* const kExampleFile = "0.500000\n0.100000\n0.100000\n-0.500000\n0.300000\n699.800000\n";

class WorldFile : public FileTest {};

TEST_F(WorldFile, WritesTheSixLinesAndReadsThemBack) {
  TransformState state;
  state.result = example();
  state.pixelHeight = 1000;
  writeWorldFile(state, path("a.tfw").c_str());
  EXPECT_EQ(read(path("a.tfw")), kExampleFile);

  TransformState other;
  other.pixelHeight = 1000;
  other.result.origin.z = 3;
  readWorldFile(other, path("a.tfw").c_str());
  const ImagePlacement want = example();
  EXPECT_NEAR(other.result.origin.x, want.origin.x, 1e-12);
  EXPECT_NEAR(other.result.origin.y, want.origin.y, 1e-12);
  EXPECT_DOUBLE_EQ(other.result.uVector.x, 0.5);
  EXPECT_DOUBLE_EQ(other.result.uVector.y, 0.1);
  EXPECT_DOUBLE_EQ(other.result.vVector.x, -0.1);
  EXPECT_DOUBLE_EQ(other.result.vVector.y, 0.5);
  EXPECT_EQ(other.result.origin.z, 3);
  EXPECT_EQ(other.source.uVector.x, 1); // the image's own placement is not touched
  EXPECT_TRUE(drawing().boxes.empty());
}

TEST_F(WorldFile, KeepsSixDecimals) {
  TransformState state;
  state.result.uVector = {0.123456789, -2e-7, 0};
  writeWorldFile(state, path("b.tfw").c_str());
  EXPECT_EQ(read(path("b.tfw")).substr(0, 19), "0.123457\n-0.000000\n");
}

TEST_F(WorldFile, ReadsWhatParses) {
  struct Case {
    const char* name;
    std::string contents;
    double uX, uY, vY;
  };
  const Case cases[] = {
      {"lines after the sixth and text after numbers ignored",
       "0.5 metres\n0.1\n0.1\n-0.5\n0.3\n699.8\nsome words\n", 0.5, 0.1, 0.5},
      {"blanks before numbers", "  0.5\n\t0.1\n 0.1\n -0.5\n0.3\n699.8", 0.5, 0.1, 0.5},
      {"decimal comma read up to the comma", "0,5\n0.1\n0.1\n-0.5\n0.3\n699.8\n", 0, 0.1, 0.5},
      {"long line read in pieces",
       "0.5" + std::string(300, ' ') + "7\n0.1\n-0.5\n0.3\n699.8\n", 0.5, 7, 0.5},
      {"line ends of the other platform", "0.5\r\n0.1\r\n0.1\r\n-0.5\r\n0.3\r\n699.8\r\n", 0.5, 0.1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakedrawing::reset();
    write(path("c.tfw"), c.contents);
    TransformState state;
    state.pixelHeight = 1000;
    readWorldFile(state, path("c.tfw").c_str());
    EXPECT_TRUE(drawing().boxes.empty());
    EXPECT_EQ(state.result.uVector.x, c.uX);
    EXPECT_EQ(state.result.uVector.y, c.uY);
    EXPECT_EQ(state.result.vVector.y, c.vY);
  }
}

TEST_F(WorldFile, RefusesWhatDoesNotParse) {
  const std::string tail = "0.3\n699.8\n";
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"five lines", "0.5\n0.1\n0.1\n-0.5\n0.3\n"},
      {"empty file", ""},
      {"blank line", "0.5\n\n0.1\n-0.5\n" + tail},
      {"blanks only", "0.5\n   \n0.1\n0.1\n-0.5\n" + tail},
      {"not a number", "0.5\n0.1\nzero\n-0.5\n" + tail},
      {"number after text", "0.5\n0.1\nx 0.1\n-0.5\n" + tail},
      {"nan", "nan\n0.1\n0.1\n-0.5\n" + tail},
      {"infinity", "0.5\n-inf\n0.1\n-0.5\n" + tail},
      {"too large for a double", "0.5\n0.1\n0.1\n1e999\n" + tail},
      {"insertion point overflows", "0.5\n0.1\n-1e308\n-0.5\n0.3\n699.8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakedrawing::reset();
    write(path("d.tfw"), c.contents);
    TransformState state;
    state.pixelHeight = 1e10;
    state.result = example();
    readWorldFile(state, path("d.tfw").c_str());
    ASSERT_EQ(drawing().boxes.size(), 1u);
    EXPECT_EQ(drawing().boxes[0].text, "TFW Datei nicht lesbar!");
    EXPECT_EQ(drawing().boxes[0].title, "Tarvelin");
    EXPECT_EQ(drawing().boxes[0].style, 0x10u);
    EXPECT_EQ(state.result.origin.x, 100);
    EXPECT_EQ(state.result.uVector.x, 0.5);
    EXPECT_EQ(state.result.vVector.x, -0.1);
  }
}

TEST_F(WorldFile, MissingPathOrFileIsSilent) {
  TransformState state;
  state.result = example();
  readWorldFile(state, nullptr);
  readWorldFile(state, path("absent.tfw").c_str());
  writeWorldFile(state, nullptr);
  writeWorldFile(state, path("no/such/folder/x.tfw").c_str());
  EXPECT_TRUE(drawing().boxes.empty());
  EXPECT_EQ(state.result.origin.x, 100);
}

} // namespace
