// A TIFF of 8-bit RGB pixels written for a test.
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// rgb holds width x height pixels, top row first; the file stores them in strips of the rows given.
inline void writeRgbTiff(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgb,
                         std::uint32_t rowsPerStrip) {
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  bool written = true;
  for (int y = 0; y < height && written; ++y)
    written = TIFFWriteScanline(tiff, const_cast<unsigned char*>(rgb.data()) + std::size_t{3} * width * y,
                                static_cast<std::uint32_t>(y), 0) == 1;
  TIFFClose(tiff);
  ASSERT_TRUE(written) << file;
}

} // namespace testsupport
