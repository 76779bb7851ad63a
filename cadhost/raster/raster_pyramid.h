// A raster file as a pyramid of levels, each half the size of the one below, cut into square
// tiles that are made from the file when they are asked for. The levels up to a small overview
// are read from the file through libvips, a region at a time; the overview and the levels above
// it are kept in memory once made. Memory stays bounded whatever the file's size.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cadhost {

inline constexpr int kTileSide = 256;        // pixels of a tile's side
inline constexpr int kOverviewSide = 2048;   // the overview's longer side is at most this

struct PyramidLevel {
  int width = 0, height = 0; // pixels; level 0 is the file's own size
};

class RasterPyramid {
public:
  // Opens the file (reads its header only). Null with the reason in error.
  static std::unique_ptr<RasterPyramid> open(const std::filesystem::path& file, std::string& error);
  ~RasterPyramid();
  RasterPyramid(const RasterPyramid&) = delete;
  RasterPyramid& operator=(const RasterPyramid&) = delete;

  // From level 0 (the file's pixels) up to the first level that fits in one tile.
  const std::vector<PyramidLevel>& levels() const;
  // The first level whose longer side is at most kOverviewSide.
  int overviewLevel() const;

  // A tile's pixels as PNG bytes: column and row of the tile, counted from the top-left;
  // nullopt outside the level or when the file cannot be decoded. Safe from several threads.
  std::optional<std::string> tilePng(int level, int column, int row);
  // The whole raster at the overview level, as PNG bytes.
  std::optional<std::string> overviewPng();
  // Makes the overview now (one pass over the file) if it is not made yet; false if the file
  // cannot be decoded.
  bool makeOverview();

  struct Images;

private:
  RasterPyramid();
  std::unique_ptr<Images> images_;
};

// The pixels a plot embeds, as PNG bytes: the overview of a raster larger than kOverviewSide,
// else the file's own pixels; nullopt when libvips cannot read the file.
std::optional<std::string> downsampledPng(const std::filesystem::path& file);

} // namespace cadhost
