/*
 * Checks writing and reading of six-line world files against an ImagePlacement. The file describes
 * the image from its top left pixel while the placement starts at the lower left corner, so both
 * directions need pixelHeight set beforehand. Accepted files must give the expected vectors
 * without a message box; refused ones must give one box and leave the earlier result untouched.
 * The fake drawing collects the boxes, which is why loops over cases reset it each time round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

// Lines one and two are U, three and four are V with its signs turned. The last two are the centre
// of the top left pixel for a height of 1000: x = 100 + 1000 * (-0.1) + (0.5 + 0.1) / 2 = 0.3 and
// y = 200 + 1000 * 0.5 + (0.1 - 0.5) / 2 = 699.8.
const char* const kExampleFile =
    "0.5000000000\n0.1000000000\n0.1000000000\n-0.5000000000\n0.3000000000\n699.8000000000\n";

class WorldFile : public FileTest {};

TEST_F(WorldFile, WritesTheSixLinesAndReadsThemBack) {
  TransformState state;
  state.result = example();
  state.pixelHeight = 1000;
  EXPECT_TRUE(writeWorldFile(state, path("a.tfw").c_str()));
  EXPECT_EQ(read(path("a.tfw")), kExampleFile);

  TransformState other;
  other.pixelHeight = 1000;
  // A world file has no z, so reading must leave this value as it is.
  other.result.origin.z = 3;
  EXPECT_TRUE(readWorldFile(other, path("a.tfw").c_str()));
  const ImagePlacement want = example();
  EXPECT_NEAR(other.result.origin.x, want.origin.x, 1e-12);
  EXPECT_NEAR(other.result.origin.y, want.origin.y, 1e-12);
  EXPECT_DOUBLE_EQ(other.result.uVector.x, 0.5);
  EXPECT_DOUBLE_EQ(other.result.uVector.y, 0.1);
  EXPECT_DOUBLE_EQ(other.result.vVector.x, -0.1);
  EXPECT_DOUBLE_EQ(other.result.vVector.y, 0.5);
  EXPECT_EQ(other.result.origin.z, 3);
  EXPECT_EQ(other.source.uVector.x, 1); // the image's own placement is not touched
  EXPECT_TRUE(other.resultOrigin == ResultOrigin::worldFile);
  EXPECT_TRUE(drawing().boxes.empty());
}

TEST_F(WorldFile, WritesTenDecimalsAndNoNegativeZero) {
  TransformState state;
  // Both tiny values round to zero at ten decimals. The 4e-11 in V is written with its sign
  // turned, so it too would come out as -0.0000000000 without special care.
  state.result.uVector = {0.123456789012, -2e-12, 0};
  state.result.vVector = {4e-11, -1, 0};
  writeWorldFile(state, path("b.tfw").c_str());
  // Four lines of twelve characters and a line break make 52; the insertion point is left out.
  EXPECT_EQ(read(path("b.tfw")).substr(0, 52), "0.1234567890\n0.0000000000\n0.0000000000\n1.0000000000\n");
}

// Written and read back, a sheet keeps its far corner to within a hundredth of a pixel, where six
// decimals put it pixels off.
TEST_F(WorldFile, RoundTripKeepsTheFarCornerOnItsPixel) {
  struct Case {
    const char* name;
    ImagePlacement placement;
    double width, height;
  };
  // One second is 0.000277778 degrees. Rounded to six decimals it is off by about 2.2e-7, which
  // over 12000 pixels adds up to nearly ten pixels; at ten decimals the same sum stays near a
  // thousandth of a pixel.
  const double second = 1.0 / 3600;
  const Case cases[] = {
      {"degrees, one-second pixels", {{13.4, 52.5, 0}, {second, 0, 0}, {0, second, 0}}, 12000, 10000},
      {"kilometres, 5 cm pixels", {{3512.25, 5623.5, 0}, {5e-5, 1e-6, 0}, {-1e-6, 5e-5, 0}}, 40000, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransformState state;
    state.result = c.placement;
    state.pixelHeight = c.height;
    ASSERT_TRUE(writeWorldFile(state, path("c.tfw").c_str()));
    TransformState back;
    back.pixelHeight = c.height;
    ASSERT_TRUE(readWorldFile(back, path("c.tfw").c_str()));
    const ImagePlacement& p = c.placement;
    const ImagePlacement& q = back.result;
    // Compares the lower right corner. The origin read back already carries the rounding error of
    // V times the height, and adding width times U brings in that of U.
    const double dx = (q.origin.x + c.width * q.uVector.x) - (p.origin.x + c.width * p.uVector.x);
    const double dy = (q.origin.y + c.width * q.uVector.y) - (p.origin.y + c.width * p.uVector.y);
    // Dividing by the length of U turns drawing units into pixels, so one limit suits both degrees
    // and kilometres.
    EXPECT_LT(std::hypot(dx, dy) / std::hypot(p.uVector.x, p.uVector.y), 0.01);
  }
}

TEST_F(WorldFile, ReadsWhatGdalReads) {
  struct Case {
    const char* name;
    std::string contents;
    // The expected values of file lines one, two and four; vY has the opposite sign to its line.
    double uX, uY, vY;
  };
  const std::string rest = "0.1\n-0.5\n0.3\n699.8\n";
  // A number is read from the start of its line and what follows is dropped. A comma may stand for
  // the decimal point once, so "3,520,000.3" stops at the second comma and gives 3.52. Hexadecimal
  // 0x0.1 is 1/16, or 0.0625. The byte-order mark is a literal of its own because the 0 after it
  // would otherwise join the last escape.
  const Case cases[] = {
      {"lines after the sixth ignored", "0.5\n0.1\n" + rest + "some words\n", 0.5, 0.1, 0.5},
      {"blanks around numbers", "  0.5 \n\t0.1\t\n 0.1\n -0.5\n0.3\n699.8", 0.5, 0.1, 0.5},
      {"decimal comma", "0,5\n0.1\n" + rest, 0.5, 0.1, 0.5},
      {"decimal comma in a large number", "0.5\n3520000,3\n" + rest, 0.5, 3520000.3, 0.5},
      {"blank lines skipped", "\n0.5\n\n  \n0.1\n" + rest, 0.5, 0.1, 0.5},
      {"CR LF line ends", "0.5\r\n0.1\r\n0.1\r\n-0.5\r\n0.3\r\n699.8\r\n", 0.5, 0.1, 0.5},
      {"CR line ends", "0.5\r0.1\r0.1\r-0.5\r0.3\r699.8\r", 0.5, 0.1, 0.5},
      {"byte-order mark", "\xEF\xBB\xBF" "0.5\n0.1\n" + rest, 0.5, 0.1, 0.5},
      {"scientific notation", "5E-1\n1e-1\n1.0e-1\n-5.e-1\n3e-1\n6.998e+2\n", 0.5, 0.1, 0.5},
      {"signs and bare fractions", "+.5\n0.1\n" + rest, 0.5, 0.1, 0.5},
      {"a unit after the number", "0.5 m\n0.1m\n" + rest, 0.5, 0.1, 0.5},
      {"a second number on the line", "0.5 0.1\n0.1 x\n" + rest, 0.5, 0.1, 0.5},
      {"comma first: read up to the next separator", "0.5\n3,520,000.3\n" + rest, 0.5, 3.52, 0.5},
      {"point first: the comma ends the number", "0.5\n3.5,2\n" + rest, 0.5, 3.5, 0.5},
      {"exponent without digits", "0.5e\n0.1E+\n" + rest, 0.5, 0.1, 0.5},
      {"hexadecimal", "0x1p-1\n0X.8P0\n" + rest, 0.5, 0.5, 0.5},
      {"hexadecimal without exponent", "0x10\n0x0.1\n" + rest, 16, 0.0625, 0.5},
      {"0x without hexadecimal digits is zero", "0.5\n0xg\n" + rest, 0.5, 0, 0.5},
      {"point without fraction", "1.\n0.1\n" + rest, 1, 0.1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakedrawing::reset();
    write(path("c.tfw"), c.contents);
    TransformState state;
    state.pixelHeight = 1000;
    EXPECT_TRUE(readWorldFile(state, path("c.tfw").c_str()));
    EXPECT_TRUE(drawing().boxes.empty());
    EXPECT_DOUBLE_EQ(state.result.uVector.x, c.uX);
    EXPECT_DOUBLE_EQ(state.result.uVector.y, c.uY);
    EXPECT_DOUBLE_EQ(state.result.vVector.y, c.vY);
  }
}

TEST_F(WorldFile, RefusesTheRest) {
  const std::string tail = "0.3\n699.8\n";
  struct Case {
    const char* name;
    std::string contents;
  };
  // Blank lines do not count towards the six numbers. "-1.#INF" must be refused although other
  // text after a number is accepted. In the parallel case V is (1, 0.2), exactly twice U; the
  // nearly parallel one differs from that by only 1e-13, so a plain test for zero would not catch
  // it.
  const Case cases[] = {
      {"five numbers", "0.5\n0.1\n0.1\n-0.5\n0.3\n\n\n"},
      {"empty file", ""},
      {"not a number", "0.5\n0.1\nzero\n-0.5\n" + tail},
      {"number after text", "0.5\n0.1\nx 0.1\n-0.5\n" + tail},
      {"a sign alone", "0.5\n0.1\n- 0.1\n-0.5\n" + tail},
      {"a point alone", "0.5\n.\n0.1\n-0.5\n" + tail},
      {"nan", "nan\n0.1\n0.1\n-0.5\n" + tail},
      {"infinity", "0.5\n-inf\n0.1\n-0.5\n" + tail},
      {"infinity as Windows writes it", "0.5\n0.1\n-1.#INF\n-0.5\n" + tail},
      {"hexadecimal too large", "0.5\n0x1p5000\n0.1\n-0.5\n" + tail},
      {"too large for a double", "0.5\n0.1\n0.1\n1e999\n" + tail},
      {"insertion point overflows", "0.5\n0.1\n-1e308\n-0.5\n0.3\n699.8\n"},
      {"zero U", "0\n0\n0.1\n-0.5\n" + tail},
      {"zero V", "0.5\n0.1\n0\n0\n" + tail},
      {"parallel U and V", "0.5\n0.1\n-1\n-0.2\n" + tail},
      {"nearly parallel U and V", "0.5\n0.1\n-1\n-0.2000000000001\n" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakedrawing::reset();
    write(path("d.tfw"), c.contents);
    TransformState state;
    // Large enough that 1e308 times the height exceeds a double: each number of the overflow case
    // is finite, yet the origin computed from them is not.
    state.pixelHeight = 1e10;
    state.result = example();
    EXPECT_FALSE(readWorldFile(state, path("d.tfw").c_str()));
    // Stops the test before boxes[0] is read when no box was shown.
    ASSERT_EQ(drawing().boxes.size(), 1u);
    EXPECT_EQ(drawing().boxes[0].text, "TFW Datei nicht lesbar!");
    EXPECT_EQ(drawing().boxes[0].title, "Tarvelin");
    EXPECT_EQ(drawing().boxes[0].style, 0x10u);
    // Together with the vectors below, this shows that a refused file changes nothing, not even
    // the values read before the bad line.
    EXPECT_EQ(state.result.origin.x, 100);
    EXPECT_EQ(state.result.uVector.x, 0.5);
    EXPECT_EQ(state.result.vVector.x, -0.1);
    EXPECT_TRUE(state.resultOrigin == ResultOrigin::image);
  }
}

TEST_F(WorldFile, AFileThatCannotBeReadIsNamedWithTheReason) {
  std::filesystem::create_directory(path("folder.tfw"));
  struct Case {
    const char* name;
    std::string file;
    std::string reason;
  };
  // These fail before any number is read, and the box then adds the path and the reason, each on
  // its own line.
  const Case cases[] = {
      {"missing", path("absent.tfw"), "Datei oder Ordner nicht vorhanden"},
      {"a folder", path("folder.tfw"), "Der Name geh\xF6rt zu einem Ordner"},
      {"a device", "/dev/null", "Keine gew\xF6hnliche Datei"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakedrawing::reset();
    TransformState state;
    state.result = example();
    EXPECT_FALSE(readWorldFile(state, c.file.c_str()));
    ASSERT_EQ(drawing().boxes.size(), 1u);
    EXPECT_EQ(drawing().boxes[0].text, "TFW Datei nicht lesbar!\n" + c.file + "\n" + c.reason);
    EXPECT_EQ(drawing().boxes[0].title, "Tarvelin");
    EXPECT_EQ(state.result.origin.x, 100);
  }
  TransformState state;
  // Clears the box of the last case, so the final check sees only the null calls, which fail
  // without a message.
  fakedrawing::reset();
  EXPECT_FALSE(readWorldFile(state, nullptr));
  EXPECT_FALSE(writeWorldFile(state, nullptr));
  EXPECT_TRUE(drawing().boxes.empty());
}

} // namespace
