/*
 * Checks that probeRaster tells a raster's format and size from its bytes, and that tiffAsPng
 * carries a TIFF's pixels over unchanged. The tests write small files into a scratch folder, with
 * stb for PNG, JPEG and BMP and a helper for TIFF, and damage some by cutting them short. A probe
 * answers with either a size or an error text, so the tests look at size first and read error when
 * it is absent.
 */
#include "cadhost/raster/raster_file.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <vector>

#include "tests/cadhost/registry/scratch.h"
#include "tests/support/rgb_tiff.h"

namespace cadhost {
namespace {

// A width x height TIFF, RGB, one strip, pixel (x, y) coloured (x * 40, y * 40, 200).
void writeTiff(const std::filesystem::path& file, int width, int height) {
  // The colours stay distinct only while x * 40 fits a byte: column 6 gives 240, column 7 would
  // wrap to 24. The widest file here has 7 columns.
  std::vector<unsigned char> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 40), 200});
  testsupport::writeRgbTiff(file, width, height, rgb, static_cast<std::uint32_t>(height));
}

std::vector<unsigned char> grey(int width, int height) {
  return std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 3, 128);
}

TEST(RasterFile, ReadsFormatAndSizeFromTheContent) {
  scratch::Folder folder;
  const auto pixels = grey(7, 3);
  writeTiff(folder / "a.tif", 7, 3);
  stbi_write_png((folder / "a.png").c_str(), 7, 3, 3, pixels.data(), 21);
  stbi_write_jpg((folder / "a.jpg").c_str(), 7, 3, 3, pixels.data(), 90);
  stbi_write_bmp((folder / "a.bmp").c_str(), 7, 3, 3, pixels.data());
  // PNG content under a TIFF name, with a size of its own (5 x 9), so that trusting the extension
  // or mixing up files shows.
  stbi_write_png((folder / "png-named.tif").c_str(), 5, 9, 3, grey(5, 9).data(), 15);

  struct Case {
    const char* file;
    RasterFormat format;
    int width, height;
  };
  const Case cases[] = {
      {"a.tif", RasterFormat::tiff, 7, 3},
      {"a.png", RasterFormat::png, 7, 3},
      {"a.jpg", RasterFormat::jpeg, 7, 3},
      {"a.bmp", RasterFormat::bmp, 7, 3},
      {"png-named.tif", RasterFormat::png, 5, 9},
  };
  for (const Case& c : cases) {
    const RasterProbe probe = probeRaster(folder / c.file);
    // ASSERT, because the lines below dereference size.
    ASSERT_TRUE(probe.size) << c.file << ": " << probe.error;
    EXPECT_EQ(probe.size->format, c.format) << c.file;
    EXPECT_EQ(probe.size->width, c.width) << c.file;
    EXPECT_EQ(probe.size->height, c.height) << c.file;
  }
}

TEST(RasterFile, RefusesWhatIsNoReadableRaster) {
  scratch::Folder folder;
  scratch::writeFile(folder / "text.png", "not an image at all\n");
  scratch::writeFile(folder / "empty.jpg", "");
  writeTiff(folder / "whole.tif", 4, 4);
  // Twelve bytes keep the 8-byte TIFF header but have no room for a directory with even one entry,
  // so the file is recognised as TIFF and then found damaged.
  scratch::writeFile(folder / "cut.tif", scratch::readFile(folder / "whole.tif").substr(0, 12));
  stbi_write_png((folder / "whole.png").c_str(), 4, 4, 3, grey(4, 4).data(), 12);
  // Here the 8-byte PNG signature survives, while the width and height that follow it are lost.
  scratch::writeFile(folder / "cut.png", scratch::readFile(folder / "whole.png").substr(0, 12));
  std::filesystem::create_directory(folder / "folder.png");
  // A Huffman table that counts more codes than a table holds, before any frame.
  scratch::writeFile(folder / "huffman.jpg", std::string("\xFF\xD8\xFF\xC4\xB5\xFF\x00\x03\xFF", 9));
  // The length is passed because the bytes include zeros, where a plain C string would end. The
  // literal is split before "ab" because a and b are hex digits and would be drawn into the \x04
  // escape.
  scratch::writeFile(folder / "noframe.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x04" "ab\xFF\xDA\x00\x02", 12));

  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"missing.png", "not found"},  {"text.png", "not a raster image"}, {"empty.jpg", "not a raster image"},
      {"cut.tif", "damaged TIFF"},   {"cut.png", "damaged PNG"},        {"folder.png", "not a file"},
      {"huffman.jpg", "damaged JPEG"}, {"noframe.jpg", "damaged JPEG"},
  };
  for (const Case& c : cases) {
    const RasterProbe probe = probeRaster(folder / c.file);
    EXPECT_FALSE(probe.size) << c.file;
    EXPECT_NE(probe.error.find(c.says), std::string::npos) << c.file << ": " << probe.error;
  }
}

TEST(RasterFile, TiffBecomesAPngWithTheSamePixels) {
  scratch::Folder folder;
  writeTiff(folder / "a.tif", 3, 2);
  const auto png = tiffAsPng(folder / "a.tif");
  ASSERT_TRUE(png);
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png->data()),
                                                static_cast<int>(png->size()), &width, &height, &channels, 4);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // Top row first, as the TIFF stores it.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Four bytes a pixel, as asked of stb above: pixel (2, 1) starts at 4 * (1 * 3 + 2) = 20.
      // The TIFF has no alpha, so the fourth byte must be opaque.
      const unsigned char* p = pixels + 4 * (y * 3 + x);
      EXPECT_EQ(p[0], x * 40);
      EXPECT_EQ(p[1], y * 40);
      EXPECT_EQ(p[2], 200);
      EXPECT_EQ(p[3], 255);
    }
  stbi_image_free(pixels);
  scratch::writeFile(folder / "cut.tif", scratch::readFile(folder / "a.tif").substr(0, 12));
  EXPECT_FALSE(tiffAsPng(folder / "cut.tif"));
}

} // namespace
} // namespace cadhost
