// What cadhost needs to know of a raster file: its format and its size in pixels, and, for a
// plot, its pixels as a PNG that a browser shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cadhost {

enum class RasterFormat { tiff, png, jpeg, bmp };

struct RasterSize {
  RasterFormat format = RasterFormat::png;
  int width = 0;  // pixels
  int height = 0; // pixels
};

struct RasterProbe {
  std::optional<RasterSize> size; // nullopt: not a raster file cadhost reads
  std::string error;              // why, for the user
};

// Reads the format from the file's first bytes (never from its name) and the size from its header.
RasterProbe probeRaster(const std::filesystem::path& file);

const char* formatName(RasterFormat format);
// The MIME type of the format.
const char* mimeType(RasterFormat format);

// A TIFF file's pixels as the bytes of a PNG file; nullopt if libtiff cannot decode it.
std::optional<std::string> tiffAsPng(const std::filesystem::path& file);

} // namespace cadhost
