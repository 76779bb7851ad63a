// Where a raster lies in the world by its own files, found as GIS programs find it: the GeoTIFF
// tags inside a TIFF first, then a world file beside the raster.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cadhost {

// GDAL's affine geotransform: the world position of a pixel position (column, row), counted from
// the top-left corner of the top-left pixel: x = t[0] + col t[1] + row t[2], y = t[3] + col t[4] + row t[5].
struct GeoTransform {
  double t[6] = {0, 1, 0, 0, 0, -1};
};

struct Georeference {
  GeoTransform transform;
  std::string source; // for the user: "scan.tfw" or "the GeoTIFF tags of scan.tif"
};

struct GeoreferenceLookup {
  std::optional<Georeference> found;
  std::string problem; // a damaged world file or tag, named; empty if none
};

// The raster's georeference. Without one, found is empty; a damaged source is named in
// problem and no other source is taken in its place.
GeoreferenceLookup findGeoreference(const std::filesystem::path& raster);

// True if the placement is finite and its pixels have an area; else false with the reason.
bool usablePlacement(const GeoTransform& g, std::string& reason);

// The world files a raster may have, in the order they are looked for: the extension's first
// and last letters with "w" (scan.tif: scan.tfw), the extension with "w" (scan.tifw), then .wld;
// each in lower case, then in upper case.
std::vector<std::filesystem::path> worldFileCandidates(const std::filesystem::path& raster);

// Reads a world file's six numbers (one a line, blank lines skipped; the leading number of a line
// counts, with a decimal point or comma, and what follows it is ignored). nullopt with the reason.
std::optional<GeoTransform> readWorldFile(const std::filesystem::path& file, std::string& reason);

// The GeoTIFF tags of a TIFF (ModelTransformation, or ModelTiepoint with ModelPixelScale; a
// raster of PixelIsPoint counted from the pixel's centre, as GDAL does). Nothing if it has none.
std::optional<GeoTransform> readGeoTiffTags(const std::filesystem::path& tiff, std::string& reason);

} // namespace cadhost
