/*
 * Checks how RasterPyramid halves a raster into levels, cuts tiles from them and picks the
 * overview, by decoding the PNGs it returns and comparing them with the pixels the test wrote. The
 * source picture consists of 2 x 2 blocks of one colour, so the expected pixels of level 1 can be
 * read straight from the source without averaging. The same picture goes through four file
 * formats, and a long strip tests the extreme proportions. A file that cannot be opened must give
 * no pyramid and an error that names it.
 */
#include "cadhost/raster/raster_pyramid.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <vector>

#include "tests/cadhost/registry/scratch.h"
#include "tests/support/rgb_tiff.h"

namespace cadhost {
namespace {

// RGB, one colour for each 2 x 2 block: level 1 then holds the blocks' colours exactly.
std::vector<unsigned char> blocks(int width, int height) {
  // The casts wrap: at x = 200 the red value is 300, stored as 44. That does no harm, since the
  // tests compare with this buffer and not with the formula.
  std::vector<unsigned char> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {static_cast<unsigned char>(x / 2 * 3), static_cast<unsigned char>(y / 2 * 5), 100});
  return rgb;
}

void writeTiff(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgb) {
  // With 16 rows a strip, the 300-row picture is spread over 19 strips, the last of 12 rows, so a
  // tile of 256 rows has to be put together from many.
  testsupport::writeRgbTiff(file, width, height, rgb, 16);
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// Always asks stb for three bands, so the index 3 * (y * width + x) holds for whatever PNG comes
// in. If decoding fails, rgb stays empty; stb's buffer is copied and freed here.
Pixels decoded(const std::string& png) {
  Pixels p;
  int bands = 0;
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                              static_cast<int>(png.size()), &p.width, &p.height, &bands, 3);
  if (data) p.rgb.assign(data, data + 3 * static_cast<std::size_t>(p.width) * p.height);
  stbi_image_free(data);
  return p;
}

// Each format cadhost reads gives the same levels and tiles: the last tile of a row and of a
// column is cut at the level's edge, and level 1 averages 2 x 2 pixels.
TEST(RasterPyramid, CutsTilesOfEveryLevelFromTheFile) {
  scratch::Folder folder;
  constexpr int kWidth = 600, kHeight = 300;
  const auto rgb = blocks(kWidth, kHeight);
  writeTiff(folder / "a.tif", kWidth, kHeight, rgb);
  stbi_write_png((folder / "a.png").c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3);
  stbi_write_bmp((folder / "a.bmp").c_str(), kWidth, kHeight, 3, rgb.data());
  stbi_write_jpg((folder / "a.jpg").c_str(), kWidth, kHeight, 3, rgb.data(), 100);
  struct Case {
    const char* file;
    int tolerance; // JPEG loses a little
  };
  for (const Case& c : {Case{"a.tif", 0}, Case{"a.png", 0}, Case{"a.bmp", 0}, Case{"a.jpg", 12}}) {
    SCOPED_TRACE(c.file);
    std::string error;
    const auto pyramid = RasterPyramid::open(folder / c.file, error);
    ASSERT_TRUE(pyramid) << error;
    // Halved till one tile holds the level.
    ASSERT_EQ(pyramid->levels().size(), 3u);
    EXPECT_EQ(pyramid->levels()[1].width, 300);
    EXPECT_EQ(pyramid->levels()[1].height, 150);
    EXPECT_EQ(pyramid->levels()[2].width, 150);
    EXPECT_EQ(pyramid->levels()[2].height, 75);
    EXPECT_EQ(pyramid->overviewLevel(), 0);
    struct Tile {
      int level, column, row, left, top, width, height;
    };
    // The expected sizes follow from tiles of 256. Tile 0/2/1 starts at 2 * 256 = 512 and 256,
    // which leaves 600 - 512 = 88 by 300 - 256 = 44 pixels. Tile 1/1/0 starts at 256 in a level of
    // 300 x 150, which leaves 44 by 150.
    for (const Tile& t : {Tile{0, 0, 0, 0, 0, 256, 256}, Tile{0, 2, 1, 512, 256, 88, 44}, Tile{1, 1, 0, 256, 0, 44, 150}}) {
      SCOPED_TRACE(testing::Message() << "tile " << t.level << "/" << t.column << "/" << t.row);
      const auto png = pyramid->tilePng(t.level, t.column, t.row);
      ASSERT_TRUE(png);
      const Pixels p = decoded(*png);
      ASSERT_EQ(p.width, t.width);
      ASSERT_EQ(p.height, t.height);
      int worst = 0;
      // One pixel of level n covers 2^n file pixels each way. The first pixel of tile 1/1/0 is
      // therefore compared with file column (256 + 0) * 2 = 512. This exact comparison holds for
      // levels 0 and 1 only; at level 2 a pixel would mix four blocks of different colours.
      const int step = 1 << t.level;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          for (int b = 0; b < 3; ++b) {
            const int file = rgb[3 * (static_cast<std::size_t>((t.top + y) * step) * kWidth + (t.left + x) * step) + b];
            worst = std::max(worst, std::abs(p.rgb[3 * (static_cast<std::size_t>(y) * p.width + x) + b] - file));
          }
      EXPECT_LE(worst, c.tolerance);
    }
    // Just past each edge: column 3 would start at 768 of 600, row 2 at 512 of 300, level 2 has a
    // single tile, and level 3 does not exist. Negative indices are refused as well.
    for (const auto& [level, column, row] : {std::tuple{0, 3, 0}, {0, 0, 2}, {2, 1, 0}, {3, 0, 0}, {-1, 0, 0}, {0, -1, 0}})
      EXPECT_FALSE(pyramid->tilePng(level, column, row)) << level << "/" << column << "/" << row;
  }
}

// The overview of a long, thin raster: its short side stays a pixel at least, and the overview's
// PNG has the size of its level.
TEST(RasterPyramid, OverviewIsTheFirstLevelOfAtMostItsSide) {
  scratch::Folder folder;
  writeTiff(folder / "strip.tif", 5000, 6, blocks(5000, 6));
  std::string error;
  const auto pyramid = RasterPyramid::open(folder / "strip.tif", error);
  ASSERT_TRUE(pyramid) << error;
  const int overview = pyramid->overviewLevel();
  // The widths run 5000, 2500, 1250, so level 2 is the first that fits the overview's limit.
  EXPECT_EQ(overview, 2);
  const auto& levels = pyramid->levels();
  EXPECT_LE(levels.back().width, kTileSide);
  // A height of 6 halves to nothing long before 5000 comes down to a tile's width, so it has to be
  // held at 1.
  for (const PyramidLevel& level : levels) EXPECT_GE(level.height, 1);
  const auto png = pyramid->overviewPng();
  ASSERT_TRUE(png);
  const Pixels p = decoded(*png);
  EXPECT_EQ(p.width, levels[static_cast<std::size_t>(overview)].width);
  EXPECT_EQ(p.height, levels[static_cast<std::size_t>(overview)].height);
  const auto plotted = downsampledPng(folder / "strip.tif");
  ASSERT_TRUE(plotted);
  // The PNG made in one call from the file must equal the pyramid's overview byte for byte.
  EXPECT_EQ(*plotted, *png);
}

TEST(RasterPyramid, RefusesWhatIsNoReadableRaster) {
  scratch::Folder folder;
  scratch::writeFile(folder / "text.tif", "not an image at all\n");
  for (const char* name : {"text.tif", "missing.png"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(RasterPyramid::open(folder / name, error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

} // namespace
} // namespace cadhost
