/*
 * Compares stripReadImage, which reads a TIFF by its strips, with libvips's own loader. Each test
 * writes a TIFF with libtiff in a chosen layout, opens it with stripReadImage and with libvips,
 * and compares the bytes of the same regions from both images. A layout the strip reader does not
 * take must give a null image. The last test takes the file away after opening, to show that the
 * open image does not depend on the name any more.
 */
#include "cadhost/raster/tiff_strips.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cadhost/raster/raster_pyramid.h"
#include "tests/cadhost/registry/scratch.h"

namespace cadhost {
namespace {

// VipsImage is a GObject with a reference count, so the owner gives back its reference instead of
// deleting.
struct Unref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

struct Layout {
  const char* name;
  int samples, bits;
  std::uint16_t photometric, compression;
  std::uint32_t rowsPerStrip;
  const char* mode; // "wl" little-endian, "wb" big-endian
  bool readByStrips; // false: left to libvips
};

// The height is no multiple of most of the strip heights used, so the last strip is often short:
// with 16 rows a strip, 203 rows leave 11 for it.
constexpr int kWidth = 301, kHeight = 203;

// Every sample differs from its neighbours, so a row, column or band out of place shows.
void write(const std::filesystem::path& file, const Layout& l) {
  // ASSERT needs a function that returns void, and a failure leaves this function only, not the
  // test that called it.
  TIFF* tiff = TIFFOpen(file.c_str(), l.mode);
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, l.bits);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, l.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, l.compression);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
  // With 2 or 4 samples the last one is alpha. The tag has to say so, as the photometric value
  // accounts for only 1 or 3 of them.
  if (l.samples == 2 || l.samples == 4) {
    const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
  }
  std::vector<unsigned char> row(static_cast<std::size_t>(kWidth) * l.samples * l.bits / 8);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      for (int b = 0; b < l.samples; ++b) {
        // The value is cut to the sample's width: x = 40 in the first row and band gives 280,
        // stored as 24 in 8 bits. In 16 bits 280 * 257 wraps to 6424, or 0x1918, whose two bytes
        // differ, so swapped bytes would show.
        const unsigned value = static_cast<unsigned>(x * 7 + y * 13 + b * 61) * (l.bits == 16 ? 257u : 1u);
        const std::size_t at = static_cast<std::size_t>(x) * l.samples + b;
        if (l.bits == 16) {
          const auto sample = static_cast<std::uint16_t>(value);
          // The sample goes in with the machine's own byte order; libtiff swaps it on writing
          // where the mode asks for the other one.
          std::memcpy(row.data() + 2 * at, &sample, 2);
        } else {
          row[at] = static_cast<unsigned char>(value);
        }
      }
    ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
  }
  // Closing writes out the directory, without which the file could not be read back.
  TIFFClose(tiff);
}

// Returns a copy of the region's bytes, or nothing if the region cannot be cut out. The area and
// the buffer from libvips are released here; image stays the caller's.
std::vector<unsigned char> pixels(VipsImage* image, int left, int top, int width, int height) {
  VipsImage* area = nullptr;
  if (vips_extract_area(image, &area, left, top, width, height, nullptr) != 0) return {};
  const Image owned(area);
  std::size_t size = 0;
  void* bytes = vips_image_write_to_memory(area, &size);
  std::vector<unsigned char> out(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + size);
  g_free(bytes);
  return out;
}

// Regions anywhere in the file, in any order, read as libvips's own loader reads the whole:
// the same pixels, bands and interpretation, whatever the compression, strip height or byte
// order; the layouts this reader does not know are left to libvips.
TEST(TiffStrips, ReadsRegionsAnywhereAsLibvipsReadsTheFile) {
  const Layout layouts[] = {
      {"grey, a row a strip", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1, "wl", true},
      {"grey, one strip", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, kHeight, "wl", true},
      {"grey with alpha, LZW", 2, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 7, "wl", true},
      {"RGB, deflate", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 16, "wl", true},
      {"RGBA, uncompressed strips of 7", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 7, "wl", true},
      {"16-bit grey, big-endian", 1, 16, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 5, "wb", true},
      {"16-bit RGB, big-endian, LZW", 3, 16, PHOTOMETRIC_RGB, COMPRESSION_LZW, 9, "wb", true},
      {"white is zero", 1, 8, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 8, "wl", false},
  };
  struct Region {
    int left, top, width, height;
  };
  // The first region ends at the last pixel (250 + 51 = 301, 190 + 13 = 203) and the next goes
  // back to the top, so a reader that could only move forward would fail.
  const Region regions[] = {{250, 190, 51, 13}, {0, 0, 64, 64}, {100, 37, 128, 100}, {0, 0, kWidth, kHeight}};
  scratch::Folder folder;
  int n = 0;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    // A name of its own: libvips caches what it loaded by the file's name.
    const auto file = folder / ("scan" + std::to_string(++n) + ".tif");
    write(file, l);
    const Image ours(stripReadImage(file));
    ASSERT_EQ(ours != nullptr, l.readByStrips);
    // For a layout left to libvips the null image is the whole result; there is nothing to
    // compare.
    if (!ours) continue;
    const Image theirs(vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(vips_image_get_bands(ours.get()), vips_image_get_bands(theirs.get()));
    EXPECT_EQ(vips_image_get_format(ours.get()), vips_image_get_format(theirs.get()));
    EXPECT_EQ(vips_image_get_interpretation(ours.get()), vips_image_get_interpretation(theirs.get()));
    for (const Region& r : regions) {
      SCOPED_TRACE(testing::Message() << "region at " << r.left << "," << r.top);
      const auto expected = pixels(theirs.get(), r.left, r.top, r.width, r.height);
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(pixels(ours.get(), r.left, r.top, r.width, r.height), expected);
    }
  }
}

// A compressed file removed, or replaced by another under its name, while its image is open:
// every region, on whatever thread, still reads the file as it was opened.
TEST(TiffStrips, RegionsReadTheFileAsOpenedAfterItIsRemovedOrReplaced) {
  const Layout lzw{"", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 4, "wl", true};
  // Differs from the first layout in bands, compression, strip height and byte order, so a read
  // from the new file could not pass for the old one.
  const Layout other{"", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 16, "wb", true};
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    scratch::Folder folder;
    const auto file = folder / (replaced ? "replaced.tif" : "gone.tif");
    write(file, lzw);
    const Image ours(stripReadImage(file));
    ASSERT_TRUE(ours);
    std::vector<unsigned char> expected;
    {
      // The block releases libvips's image before the file is removed. No pixels have been asked
      // of ours so far, so its regions are first read after the removal.
      const Image theirs(vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr));
      ASSERT_TRUE(theirs);
      expected = pixels(theirs.get(), 0, 0, kWidth, kHeight);
    }
    ASSERT_FALSE(expected.empty());
    // Removing before writing matters: the new file is then a separate one under the old name,
    // while writing over the old file would change the very data that ours has open.
    std::filesystem::remove(file);
    if (replaced) write(file, other);
    EXPECT_EQ(pixels(ours.get(), 0, 0, kWidth, kHeight), expected);
  }
}

} // namespace
} // namespace cadhost
