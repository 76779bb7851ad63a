// Reading a raster's world file as GIS programs read it, and the order the files are looked for.
#include "cadhost/raster/georeference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/cadhost/registry/scratch.h"

namespace cadhost {
namespace {

// Binary mode keeps CR LF and LF as the case spells them. An existing file is replaced, and the
// stream closes at the end of the statement, so the text is on disk before it is read.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(WorldFile, ReadsTheLeadingNumberOfEachLine) {
  struct Case {
    const char* name;
    const char* text;
    // In the order of the file's lines: a and d are the step along a row in x and y, b and e the
    // step down a column, c and f the position.
    double a, d, b, e, c, f; // as written; ignored where refused is set
    const char* refused;     // what the reason says, or null
  };
  // Blank lines do not count towards the six numbers. The case without area has a*e - b*d = 0.5*1
  // - 1*0.5 = 0, so its two pixel steps are parallel.
  const Case cases[] = {
      {"plain", "0.5\n0\n0\n-0.5\n100.25\n200.75\n", 0.5, 0, 0, -0.5, 100.25, 200.75, nullptr},
      {"CR LF, BOM, blanks and blank lines", "\xEF\xBB\xBF 0.5\r\n\r\n0 \r\n0\r\n-0.5\t\r\n100.25\r\n200.75\r\n", 0.5, 0, 0,
       -0.5, 100.25, 200.75, nullptr},
      {"text after the numbers", "0.5 m\n0 rotation\n0\n-0.5 m\n100.25 E\n200.75 N\n", 0.5, 0, 0, -0.5, 100.25, 200.75,
       nullptr},
      {"decimal comma", "0,5\n0\n0\n-0,5\n100,25\n200,75\n", 0.5, 0, 0, -0.5, 100.25, 200.75, nullptr},
      {"hexadecimal floats and exponents", "0x1p-1\n0\n0\n-0x1p-1\n1.0025e2\n2.0075E+2\n", 0.5, 0, 0, -0.5, 100.25,
       200.75, nullptr},
      {"rotated", "0.4\n0.3\n0.3\n-0.4\n100\n200\n", 0.4, 0.3, 0.3, -0.4, 100, 200, nullptr},
      {"a seventh line is ignored", "1\n0\n0\n-1\n0\n0\nmore\n", 1, 0, 0, -1, 0, 0, nullptr},
      {"a line without a number", "0.5\nzero\n0\n-0.5\n100\n200\n", 0, 0, 0, 0, 0, 0, "line 2 holds no number"},
      {"five numbers", "0.5\n0\n0\n-0.5\n100\n", 0, 0, 0, 0, 0, 0, "it holds 5 of the six numbers"},
      {"infinite", "inf\n0\n0\n-0.5\n100\n200\n", 0, 0, 0, 0, 0, 0, "a value is not a finite number"},
      {"not a number", "0.5\n0\n0\n-0.5\nnan\n200\n", 0, 0, 0, 0, 0, 0, "a value is not a finite number"},
      {"pixels without area", "0.5\n0.5\n1\n1\n100\n200\n", 0, 0, 0, 0, 0, 0, "its pixels have no area"},
      {"empty", "", 0, 0, 0, 0, 0, 0, "it holds 0 of the six numbers"},
  };
  scratch::Folder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(folder / "scan.tfw", c.text);
    std::string reason;
    const auto read = readWorldFile(folder / "scan.tfw", reason);
    if (c.refused) {
      EXPECT_FALSE(read);
      EXPECT_EQ(reason, c.refused);
      continue;
    }
    ASSERT_TRUE(read) << reason;
    // The world file places the centre of the top-left pixel; the geotransform its corner.
    const double expected[6] = {c.c - c.a / 2 - c.b / 2, c.a, c.b, c.f - c.d / 2 - c.e / 2, c.d, c.e};
    // In the plain case the corner is half a pixel from the centre: x = 100.25 - 0.25 = 100 and y
    // = 200.75 + 0.25 = 201, as e is negative.
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(read->t[i], expected[i]) << i;
  }
}

// First comes the extension's first and last letter plus w, then the whole extension plus w, then
// wld, each in lower case before upper case. The stem keeps its case, and just the last dot starts
// the extension.
TEST(WorldFile, IsLookedForAsGisProgramsDo) {
  struct Case {
    const char* raster;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"scan.tif", {"scan.tfw", "scan.TFW", "scan.tifw", "scan.TIFW", "scan.wld", "scan.WLD"}},
      {"scan.tiff", {"scan.tfw", "scan.TFW", "scan.tiffw", "scan.TIFFW", "scan.wld", "scan.WLD"}},
      {"scan.png", {"scan.pgw", "scan.PGW", "scan.pngw", "scan.PNGW", "scan.wld", "scan.WLD"}},
      {"SCAN.JPG", {"SCAN.jgw", "SCAN.JGW", "SCAN.jpgw", "SCAN.JPGW", "SCAN.wld", "SCAN.WLD"}},
      {"map.v2.bmp", {"map.v2.bpw", "map.v2.BPW", "map.v2.bmpw", "map.v2.BMPW", "map.v2.wld", "map.v2.WLD"}},
      {"scan", {"scan.wld", "scan.WLD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raster);
    std::vector<std::string> names;
    // No such files are made here: the candidates are names to try, in order of preference.
    for (const auto& candidate : worldFileCandidates(c.raster)) names.push_back(candidate.string());
    EXPECT_EQ(names, c.names);
  }
}

// The first world file found is the one used, a damaged one too: it is named and nothing else is
// taken in its place.
TEST(WorldFile, TheFirstFoundIsUsedAndADamagedOneIsNamed) {
  // World files are added from the least preferred name to the most preferred, and the earlier
  // ones stay, so each lookup shows the new file taking over.
  scratch::Folder folder;
  write(folder / "scan.png", "not read here");
  // Having no world file is not a problem to report; both fields stay empty.
  EXPECT_FALSE(findGeoreference(folder / "scan.png").found);
  EXPECT_TRUE(findGeoreference(folder / "scan.png").problem.empty());

  write(folder / "scan.wld", "2\n0\n0\n-2\n10\n20\n");
  auto lookup = findGeoreference(folder / "scan.png");
  ASSERT_TRUE(lookup.found);
  EXPECT_EQ(lookup.found->source, "scan.wld");
  EXPECT_DOUBLE_EQ(lookup.found->transform.t[1], 2);

  write(folder / "scan.pngw", "3\n0\n0\n-3\n10\n20\n");
  lookup = findGeoreference(folder / "scan.png");
  ASSERT_TRUE(lookup.found);
  EXPECT_EQ(lookup.found->source, "scan.pngw");

  // Three of six lines. The usable scan.pngw and scan.wld are still there, and must not be taken
  // instead.
  write(folder / "scan.pgw", "3\n0\n0\n");
  lookup = findGeoreference(folder / "scan.png");
  EXPECT_FALSE(lookup.found);
  EXPECT_EQ(lookup.problem, "The world file " + (folder / "scan.pgw").string() +
                                " cannot be used: it holds 3 of the six numbers.");
}

} // namespace
} // namespace cadhost
