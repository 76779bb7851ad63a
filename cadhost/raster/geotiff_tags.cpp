// The GeoTIFF tags of a TIFF, read with libgeotiff, turned into GDAL's geotransform.
#include <geotiff/geotiffio.h>
#include <geotiff/xtiffio.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "cadhost/raster/georeference.h"

namespace cadhost {
namespace {

struct TiffCloser {
  void operator()(TIFF* tif) const { XTIFFClose(tif); }
};
struct GtifFreer {
  void operator()(GTIF* gtif) const { GTIFFree(gtif); }
};

// libtiff reports every oddity of a file on stderr; the user hears of what matters from us.
struct QuietTiff {
  TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
  TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
  ~QuietTiff() {
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
  }
};

bool isTiff(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  unsigned char head[4] = {};
  const bool read = std::fread(head, 1, 4, f) == 4;
  std::fclose(f);
  return read && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'));
}

} // namespace

std::optional<GeoTransform> readGeoTiffTags(const std::filesystem::path& tiff, std::string& reason) {
  reason.clear();
  if (!isTiff(tiff)) return std::nullopt;
  const QuietTiff quiet;
  const std::unique_ptr<TIFF, TiffCloser> tif(XTIFFOpen(tiff.c_str(), "r"));
  if (!tif) return std::nullopt; // not a TIFF libtiff reads: the raster's own check says so
  std::uint16_t count = 0;
  double* matrix = nullptr;   // owned by libtiff
  double* tiepoints = nullptr;
  double* scale = nullptr;
  std::uint16_t tieCount = 0, scaleCount = 0;
  const bool hasMatrix = TIFFGetField(tif.get(), TIFFTAG_GEOTRANSMATRIX, &count, &matrix) && matrix;
  const bool hasTie = TIFFGetField(tif.get(), TIFFTAG_GEOTIEPOINTS, &tieCount, &tiepoints) && tiepoints;
  const bool hasScale = TIFFGetField(tif.get(), TIFFTAG_GEOPIXELSCALE, &scaleCount, &scale) && scale;
  if (!hasMatrix && !hasTie && !hasScale) return std::nullopt;

  GeoTransform g;
  if (hasMatrix) {
    if (count < 16) {
      reason = "ModelTransformation holds " + std::to_string(count) + " of 16 values";
      return std::nullopt;
    }
    g = {{matrix[3], matrix[0], matrix[1], matrix[7], matrix[4], matrix[5]}};
  } else {
    if (!hasTie || tieCount < 6) {
      reason = "ModelTiepoint is missing or short";
      return std::nullopt;
    }
    if (!hasScale || scaleCount < 2) {
      reason = "ModelPixelScale is missing or short";
      return std::nullopt;
    }
    if (tieCount > 6) {
      reason = "it holds control points (ModelTiepoint of " + std::to_string(tieCount / 6) + " points), not a placement";
      return std::nullopt;
    }
    // The tie point ties raster position (I, J) to the world position (X, Y).
    const double i = tiepoints[0], j = tiepoints[1], x = tiepoints[3], y = tiepoints[4];
    g = {{x - i * scale[0], scale[0], 0, y + j * scale[1], 0, -scale[1]}};
  }

  // A PixelIsPoint raster ties the pixels' centres; GDAL counts from their corners.
  if (const std::unique_ptr<GTIF, GtifFreer> keys(GTIFNew(tif.get())); keys) {
    std::uint16_t rasterType = RasterPixelIsArea;
    if (GTIFKeyGet(keys.get(), GTRasterTypeGeoKey, &rasterType, 0, 1) == 1 && rasterType == RasterPixelIsPoint) {
      g.t[0] -= (g.t[1] + g.t[2]) / 2;
      g.t[3] -= (g.t[4] + g.t[5]) / 2;
    }
  }
  if (!usablePlacement(g, reason)) return std::nullopt;
  return g;
}

} // namespace cadhost
